// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SynthSchedule.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>

namespace {

constexpr std::size_t QueueSlots = 2048;
constexpr double WindowMicroseconds = 250000;
constexpr std::size_t WindowsKept = 32;   // eight seconds of them
// How far the mean may stand behind the latest minima: within the latency's margin.
constexpr double GuardMicroseconds = 2000;
// How far the estimate may move before the clock in use follows it: more than the
// windows' minima wander with a busy sink, within the latency's margin.
constexpr double StillMicroseconds = 2000;
// A callback this far behind the clock means the stream stalled: a new start.
constexpr double StallMicroseconds = 50000;
// Two windows in a row whose earliest callbacks stand this far behind the mean mean the
// stream runs later now (it ran dry for a moment): the mean starts again from them. Less
// than this is the wandering of the callbacks, which the mean rides out.
constexpr double StepMicroseconds = 5000;
constexpr int PushWaitMilliseconds = 500;

}  // namespace

SynthSchedule::SynthSchedule(double sampleRate, int latencyFrames, int heldFrames)
    : sampleRate_(sampleRate), latencyFrames_(latencyFrames), heldFrames_(heldFrames), queue_(QueueSlots)
{
    minima_.reserve(WindowsKept);
}

// The mean of the windows' minima: straight over seconds, following a drift over minutes
// (behind it by half the windows kept); but never so far behind the latest minima that a
// message could miss its block. Until there are two, the earliest callback so far.
double SynthSchedule::Estimate() const
{
    if (minima_.size() < 2)
        return minima_.empty() ? window_ : std::min(window_, minima_.front());
    return std::min(mean_, std::min(minima_.back(), window_) + GuardMicroseconds);
}

// A message with a due time waits for the envelope: the callbacks that fill the stream
// come at once, long before their frames play.
long long SynthSchedule::FrameOf(long long dueTime) const
{
    if (dueTime <= 0)
        return 0;
    if (!enveloped_)
        return std::numeric_limits<long long>::max();
    double frames = (static_cast<double>(dueTime) - origin_) * sampleRate_ / 1e6;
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
                message.dueTime = dueTime;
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
    origin_ = origin;
    enveloped_ = true;
    settled_.store(false);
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
    if (!enveloped_) {
        if (position_.load() >= heldFrames_)
            StartEnvelope(time, origin);
        return;
    }
    if (origin > origin_ + StallMicroseconds) {
        StartEnvelope(time, origin);
        return;
    }
    bool closing = time - windowStart_ >= WindowMicroseconds;
    if (closing) {
        CloseWindow();
        window_ = origin;
        windowStart_ = time;
    } else {
        window_ = std::min(window_, origin);
    }
    double estimate = Estimate();
    if (settled_.load())
        origin_ = std::clamp(origin_, estimate - StillMicroseconds, estimate + StillMicroseconds);
    else
        origin_ = estimate;
    if (closing)
        settled_.store(true);
}

bool SynthSchedule::TakeDue(long long blockEnd, Message* message)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (count_ == 0 || FrameOf(queue_[head_].dueTime) >= blockEnd)
        return false;
    *message = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return true;
}
