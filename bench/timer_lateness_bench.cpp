// SPDX-License-Identifier: GPL-3.0-or-later
// How late the timer service fires: a few thousand one-shot waits of 1 to 20 ms, one
// after another, with the median, 99th percentile and largest lateness in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

#include "platform/TimerService.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Wait {
    std::mutex lock;
    std::condition_variable fired;
    bool done = false;
    Clock::time_point firedAt;
};

void MarkFired(unsigned int, void* user)
{
    Wait* wait = static_cast<Wait*>(user);
    Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> guard(wait->lock);
    wait->firedAt = now;
    wait->done = true;
    wait->fired.notify_one();
}

// Lateness of one wait of delay milliseconds, in milliseconds; negative when refused.
double MeasureWait(int delay)
{
    Wait wait;
    long long deadline = TimerNow() + 1000LL * delay;
    if (SetOneShotTimerAt(deadline, MarkFired, &wait) == 0)
        return -1;
    std::unique_lock<std::mutex> guard(wait.lock);
    wait.fired.wait(guard, [&] { return wait.done; });
    std::chrono::duration<double, std::milli> late =
        wait.firedAt - Clock::time_point(std::chrono::microseconds(deadline));
    return late.count();
}

double Percentile(const std::vector<double>& sorted, double fraction)
{
    std::size_t index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

void TimerLateness(benchmark::State& state)
{
    const int waits = static_cast<int>(state.range(0));
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> delays(1, 20);
    std::vector<double> lateness;
    for (auto _ : state) {
        lateness.clear();
        for (int i = 0; i < waits; ++i) {
            double late = MeasureWait(delays(random));
            if (late < 0) {
                state.SkipWithError("the timer service refused a wait");
                return;
            }
            lateness.push_back(late);
        }
    }
    std::sort(lateness.begin(), lateness.end());
    state.counters["median_ms"] = Percentile(lateness, 0.5);
    state.counters["p99_ms"] = Percentile(lateness, 0.99);
    state.counters["max_ms"] = lateness.back();
    std::printf("timer lateness over %d waits of 1-20 ms: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                waits, Percentile(lateness, 0.5), Percentile(lateness, 0.99), lateness.back());
}

}  // namespace

BENCHMARK(TimerLateness)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);
