// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TimerService.h"

#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/RealTimePriority.h"

namespace {

using Clock = std::chrono::steady_clock;

// Below the audio servers' and FluidSynth's own audio threads.
constexpr int realTimePriority = 10;

struct PendingTimer {
    unsigned int id = 0;   // 0: the slot is free
    Clock::time_point deadline;
    TimerProc proc = nullptr;
    void* user = nullptr;
};

struct Service {
    std::mutex lock;
    std::condition_variable changed;
    PendingTimer timers[TimerSlots];
    unsigned int lastId = 0;
    bool started = false;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;
};

// Never destroyed, so a thread still running at exit finds its state intact.
Service& TheService()
{
    static Service* service = new Service;
    return *service;
}

PendingTimer* EarliestTimer(Service& service)
{
    PendingTimer* earliest = nullptr;
    for (PendingTimer& timer : service.timers)
        if (timer.id != 0 && (!earliest || timer.deadline < earliest->deadline))
            earliest = &timer;
    return earliest;
}

void RunService()
{
    // Without this the kernel may defer every wake-up by its default 50 us of slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    AskForRealTimePriority(realTimePriority);
    Service& service = TheService();
    std::unique_lock<std::mutex> guard(service.lock);
    for (;;) {
        PendingTimer* earliest = EarliestTimer(service);
        if (!earliest) {
            if (service.stopping)
                return;
            service.changed.wait(guard);
            continue;
        }
        if (Clock::now() < earliest->deadline) {
            service.changed.wait_until(guard, earliest->deadline);
            continue;
        }
        PendingTimer due = *earliest;
        earliest->id = 0;
        guard.unlock();
        due.proc(due.id, due.user);
        guard.lock();
    }
}

unsigned int NextId(Service& service)
{
    if (++service.lastId == 0)
        ++service.lastId;
    return service.lastId;
}

}  // namespace

long long TimerNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

unsigned int SetOneShotTimerAt(long long deadline, TimerProc proc, void* user)
{
    if (!proc || deadline - TimerNow() > TimerMaximumDelay * 1000)
        return 0;
    Service& service = TheService();
    std::lock_guard<std::mutex> guard(service.lock);
    if (service.stopping)
        return 0;
    PendingTimer* slot = nullptr;
    for (PendingTimer& timer : service.timers)
        if (timer.id == 0) {
            slot = &timer;
            break;
        }
    if (!slot)
        return 0;
    if (!service.started) {
        service.thread = std::thread(RunService);
        service.threadId = service.thread.get_id();
        service.started = true;
    }
    slot->id = NextId(service);
    slot->deadline = Clock::time_point(std::chrono::microseconds(deadline));
    slot->proc = proc;
    slot->user = user;
    service.changed.notify_one();
    return slot->id;
}

bool KillOneShotTimer(unsigned int id)
{
    Service& service = TheService();
    std::lock_guard<std::mutex> guard(service.lock);
    for (PendingTimer& timer : service.timers)
        if (id != 0 && timer.id == id) {
            timer.id = 0;
            return true;
        }
    return false;
}

void FireTimersNow()
{
    Service& service = TheService();
    std::lock_guard<std::mutex> guard(service.lock);
    Clock::time_point now = Clock::now();
    for (PendingTimer& timer : service.timers)
        if (timer.id != 0 && timer.deadline > now)
            timer.deadline = now;
    service.changed.notify_one();
}

void StopTimerService()
{
    Service& service = TheService();
    {
        std::lock_guard<std::mutex> guard(service.lock);
        if (service.stopping)
            return;
        service.stopping = true;
    }
    FireTimersNow();
    if (service.thread.joinable() && std::this_thread::get_id() != service.threadId)
        service.thread.join();
}
