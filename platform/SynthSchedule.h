// SPDX-License-Identifier: GPL-3.0-or-later
// When each message for the live synthesizer sounds: messages are queued with their due
// time on the timer clock and taken out at the 64-sample block holding that time, one
// fixed latency later, in the audio stream's own sample clock. A message's frame is found
// when its block is rendered, from the clock as it stands then.
//
// The stream's clock is tied to the timer clock by the lower envelope of the audio
// callbacks' times (a callback may run late, never early), never by the moment one
// callback happens to run: the earliest callback of each quarter second, averaged over the
// last eight seconds. The clock in use keeps still while that estimate stays within 2 ms
// of it, so that the messages' frames keep to a straight line however the callbacks
// wander, and follows it beyond, so that a device clock drifting from the timer's is
// followed over minutes. The envelope starts once the stream has taken in the frames it
// holds ahead (the callbacks that fill it come at once, before it plays); the clock has
// settled when the envelope's first quarter second has closed. Both start again when the
// stream has stalled or come to run later for good (an underrun).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class SynthSchedule {
public:
    static constexpr int MessageBytes = 256;

    struct Message {
        long long dueTime = 0;   // microseconds of TimerNow; 0: at once
        int length = 0;
        unsigned char bytes[MessageBytes];
    };

    // One stream's, from its start. latencyFrames: from a message's due time to its
    // frame, at least one callback's frames and a margin for a message that comes late.
    // heldFrames: what the stream takes in before it starts to play.
    SynthSchedule(double sampleRate, int latencyFrames, int heldFrames);
    SynthSchedule(const SynthSchedule&) = delete;
    SynthSchedule& operator=(const SynthSchedule&) = delete;

    // Any thread. Queues a message due at dueTime (microseconds of TimerNow; 0: at the
    // next block). Messages are taken out in the order they were queued. False when the
    // message is too long or the queue stays full for longer than the stream could take
    // to empty it.
    bool Push(long long dueTime, const unsigned char* bytes, int length);

    // The audio thread: at the start of each callback, with the time it runs at.
    void StartCallback(long long now);
    // The audio thread: the next message due before blockEnd (a frame), if any is.
    bool TakeDue(long long blockEnd, Message* message);
    // The audio thread: frames rendered.
    void Advance(int frames) { position_.store(position_.load() + frames); }

    long long Position() const { return position_.load(); }
    // Any thread: the clock is one a song's notes can be placed by.
    bool ClockSettled() const { return settled_.load(); }

private:
    long long FrameOf(long long dueTime) const;   // under lock_
    double Estimate() const;                      // under lock_: frame 0's time
    void StartEnvelope(double time, double origin);
    void CloseWindow();

    const double sampleRate_;
    const int latencyFrames_;
    const int heldFrames_;

    std::mutex lock_;   // the queue and the clock
    std::vector<Message> queue_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;

    std::atomic<long long> position_{0};   // frames rendered since the stream started
    std::atomic<bool> settled_{false};
    bool enveloped_ = false;   // the envelope has started
    double origin_ = 0;        // frame 0's time on the clock in use
    // Frame 0's time as the earliest callback of each window put it: of the last windows,
    // oldest first, their mean, and of the window now open.
    std::vector<double> minima_;
    double mean_ = 0;
    double window_ = 0;
    double windowStart_ = 0;
};
