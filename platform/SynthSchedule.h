// When each message for the live synthesizer sounds: messages are queued with their due
// time on the timer clock and taken out at the 64-sample block holding that time, one
// fixed latency later, in the audio stream's own sample clock.
//
// The stream's clock is tied to the timer clock by the lower envelope of the audio
// callbacks' times (a callback may run late, never early), never by the moment one
// callback happens to run. The envelope starts once the stream has filled its buffer and
// asked for more, rises slowly to follow a device clock slower than the timer's, falls at
// once for a faster one, and jumps when the stream has stalled.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

class SynthSchedule {
public:
    static constexpr int MessageBytes = 256;

    struct Message {
        long long frame = 0;   // the stream frame it is due at
        int length = 0;
        unsigned char bytes[MessageBytes];
    };

    // bufferFrames: what the stream holds ahead (period × periods); latencyFrames: from a
    // message's due time to its frame, at least one callback's frames and a margin.
    SynthSchedule(double sampleRate, int bufferFrames, int latencyFrames);
    SynthSchedule(const SynthSchedule&) = delete;
    SynthSchedule& operator=(const SynthSchedule&) = delete;

    // A new stream: nothing queued, no clock yet.
    void Restart();

    // Any thread. Queues a message due at dueTime (microseconds of TimerNow; 0, or any
    // time before the stream has its clock: at the next block). Messages are taken out in
    // the order they were queued. False when the message is too long or the queue stays
    // full for longer than the stream could take to empty it.
    bool Push(long long dueTime, const unsigned char* bytes, int length);

    // The audio thread: at the start of each callback, with the time it runs at.
    void StartCallback(long long now);
    // The audio thread: the next message due before blockEnd (a frame), if any is.
    bool TakeDue(long long blockEnd, Message* message);
    // The audio thread: frames rendered.
    void Advance(int frames) { position_.store(position_.load() + frames); }

    long long Position() const { return position_.load(); }
    bool HasClock() const { return hasClock_.load(); }

private:
    long long FrameOf(long long dueTime) const;

    const double sampleRate_;
    const int bufferFrames_;
    const int latencyFrames_;

    std::mutex lock_;            // the queue
    std::vector<Message> queue_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;

    std::atomic<long long> position_{0};      // frames rendered since the stream started
    std::atomic<bool> hasClock_{false};
    std::atomic<double> origin_{0};           // timer time (microseconds) of frame 0
    long long lastCallback_ = 0;              // the audio thread's alone
};
