// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RealTimePriority.h"

#include <pthread.h>

void AskForRealTimePriority(int priority)
{
    sched_param parameters = {};
    parameters.sched_priority = priority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}
