// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/Interrupts.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

sigset_t InterruptSet()
{
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupts, signal);
    return interrupts;
}

}  // namespace

void BlockInterrupts()
{
    const sigset_t interrupts = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
}

int TakeInterrupt(int milliseconds)
{
    const sigset_t interrupts = InterruptSet();
    const timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    const int signal = sigtimedwait(&interrupts, nullptr, &wait);
    return signal > 0 ? signal : 0;
}

void EndAtInterrupt(int signal)
{
    std::_Exit(128 + signal);
}
