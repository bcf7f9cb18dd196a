// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/NowPlayingWatch.h"

NowPlayingWatch::NowPlayingWatch(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &NowPlayingWatch::Look);
    timer_.start(TickMilliseconds);
}

void NowPlayingWatch::Look()
{
    emit Looked(ThePlayer().Now());
}
