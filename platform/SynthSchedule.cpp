#include "platform/SynthSchedule.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

constexpr std::size_t QueueSlots = 2048;
constexpr double WindowMicroseconds = 250000;
constexpr std::size_t WindowsKept = 32;   // eight seconds of them
// How far the mean may stand behind the latest minima: within the latency's margin.
constexpr double GuardMicroseconds = 2000;
// A callback this far behind the envelope means the stream stalled: a new start.
constexpr double StallMicroseconds = 50000;
// Two windows in a row whose earliest callbacks stand this far behind the mean mean the
// stream runs later now (it ran dry for a moment): the mean starts again from them. Less
// than this is the wandering of the callbacks, which the mean rides out: the messages'
// frames then keep to a straight line, and the latency's margin covers the wandering.
constexpr double StepMicroseconds = 5000;
constexpr int PushWaitMilliseconds = 500;

}  // namespace

SynthSchedule::SynthSchedule(double sampleRate, int latencyFrames)
    : sampleRate_(sampleRate), latencyFrames_(latencyFrames), queue_(QueueSlots)
{
    minima_.reserve(WindowsKept);
}

// The mean of the windows' minima: straight over seconds, following a drift over minutes
// (behind it by half the windows kept); but never so far behind the latest minima that a
// message could miss its block. Until there are two, the earliest callback so far.
double SynthSchedule::Origin() const
{
    if (minima_.size() < 2)
        return minima_.empty() ? window_ : std::min(window_, minima_.front());
    return std::min(mean_, std::min(minima_.back(), window_) + GuardMicroseconds);
}

long long SynthSchedule::FrameOf(long long dueTime) const
{
    if (dueTime <= 0 || !hasClock_.load())
        return 0;
    double frames = (static_cast<double>(dueTime) - Origin()) * sampleRate_ / 1e6;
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

void SynthSchedule::StartEnvelope(double time, double origin)
{
    minima_.clear();
    window_ = origin;
    windowStart_ = time;
    hasClock_.store(true);
}

// The window's earliest callback joins the minima kept.
void SynthSchedule::CloseWindow()
{
    if (minima_.size() >= 2 && window_ > mean_ + StepMicroseconds && minima_.back() > mean_ + StepMicroseconds)
        minima_.erase(minima_.begin(), minima_.end() - 1);
    if (minima_.size() == WindowsKept)
        minima_.erase(minima_.begin());
    minima_.push_back(window_);
    mean_ = std::accumulate(minima_.begin(), minima_.end(), 0.0) / static_cast<double>(minima_.size());
}

void SynthSchedule::StartCallback(long long now)
{
    std::lock_guard<std::mutex> guard(lock_);
    double time = static_cast<double>(now);
    double origin = time - static_cast<double>(position_.load()) * 1e6 / sampleRate_;
    if (!hasClock_.load()) {
        // The first callback comes as the stream opens, before it may stall or fill.
        if (position_.load() > 0)
            StartEnvelope(time, origin);
        return;
    }
    if (origin > Origin() + StallMicroseconds) {
        StartEnvelope(time, origin);
        return;
    }
    if (time - windowStart_ >= WindowMicroseconds) {
        CloseWindow();
        window_ = origin;
        windowStart_ = time;
    } else {
        window_ = std::min(window_, origin);
    }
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
