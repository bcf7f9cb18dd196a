// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/Interrupts.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace {

sigset_t InterruptSet()
{
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    return interrupt;
}

}  // namespace

void BlockInterrupts()
{
    const sigset_t interrupt = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
}

int TakeInterrupt(int milliseconds)
{
    const sigset_t interrupt = InterruptSet();
    const timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    return sigtimedwait(&interrupt, nullptr, &wait) == SIGINT ? 1 : 0;
}
