// SPDX-License-Identifier: GPL-3.0-or-later
// Looks at what plays now (the player's NowPlaying) several times a second, on the
// window's thread, for the controls and the media keys that show it.
#pragma once

#include <QObject>
#include <QTimer>

#include "playback/MidiPlayer.h"

class NowPlayingWatch : public QObject {
    Q_OBJECT

public:
    // Often enough for a position slider that moves smoothly.
    static constexpr int TickMilliseconds = 100;

    explicit NowPlayingWatch(QObject* parent);

    void Look();   // at once, as after a command

signals:
    void Looked(const NowPlaying& now);

private:
    QTimer timer_;
};
