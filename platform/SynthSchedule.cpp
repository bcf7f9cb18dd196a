#include "platform/SynthSchedule.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr std::size_t QueueSlots = 2048;
// How fast the envelope may rise: faster than a device clock drifts from the timer's (a
// few tenths of a percent), slow enough to stay within a block of the earliest callbacks
// between them.
constexpr double EnvelopeRise = 0.005;
// A callback later than this behind the envelope means the stream stalled: a new start.
constexpr double StallMicroseconds = 50000;
constexpr int PushWaitMilliseconds = 500;

}  // namespace

SynthSchedule::SynthSchedule(double sampleRate, int bufferFrames, int latencyFrames)
    : sampleRate_(sampleRate), bufferFrames_(bufferFrames), latencyFrames_(latencyFrames), queue_(QueueSlots)
{
}

void SynthSchedule::Restart()
{
    std::lock_guard<std::mutex> guard(lock_);
    head_ = 0;
    count_ = 0;
    position_.store(0);
    hasClock_.store(false);
    lastCallback_ = 0;
}

long long SynthSchedule::FrameOf(long long dueTime) const
{
    if (dueTime <= 0 || !hasClock_.load())
        return 0;
    double frames = (static_cast<double>(dueTime) - origin_.load()) * sampleRate_ / 1e6;
    return static_cast<long long>(frames + 0.5) + latencyFrames_;
}

bool SynthSchedule::Push(long long dueTime, const unsigned char* bytes, int length)
{
    if (length < 1 || length > MessageBytes)
        return false;
    for (int waited = 0;; ++waited) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (count_ < queue_.size()) {
                Message& message = queue_[(head_ + count_) % queue_.size()];
                message.frame = FrameOf(dueTime);
                message.length = length;
                std::memcpy(message.bytes, bytes, static_cast<std::size_t>(length));
                ++count_;
                return true;
            }
        }
        if (waited == PushWaitMilliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SynthSchedule::StartCallback(long long now)
{
    // Frame 0 of the stream on the timer clock, as this callback puts it.
    double origin = static_cast<double>(now) - static_cast<double>(position_.load()) * 1e6 / sampleRate_;
    if (!hasClock_.load()) {
        // Until the stream has filled its buffer and asked for more, callbacks come as
        // fast as it fills or as late as it starts: neither says when it sounds.
        if (position_.load() > bufferFrames_) {
            origin_.store(origin);
            hasClock_.store(true);
        }
    } else {
        double risen = origin_.load() + EnvelopeRise * static_cast<double>(now - lastCallback_);
        if (origin > origin_.load() + StallMicroseconds)
            risen = origin;
        origin_.store(origin < risen ? origin : risen);
    }
    lastCallback_ = now;
}

bool SynthSchedule::TakeDue(long long blockEnd, Message* message)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (count_ == 0 || queue_[head_].frame >= blockEnd)
        return false;
    *message = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return true;
}
