// SPDX-License-Identifier: GPL-3.0-or-later
// The player's row of the window (previous, pause or resume, next, the position slider
// over the song's length, the position and length as text) routed to the player's
// commands and kept to what plays now; and the found entry playing, shown in bold and
// scrolled into view, the selection left as it is.
#pragma once

#include <QObject>
#include <QString>

#include "playback/MidiPlayer.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

struct PlayerRow {
    QPushButton* previous;
    QPushButton* pause;
    QPushButton* next;
    QSlider* position;   // milliseconds
    QLabel* time;
};

// "m:ss / m:ss" of a position and a length in microseconds.
QString PositionText(long long position, long long length);

class PlayerControls : public QObject {
public:
    PlayerControls(const PlayerRow& row, QListWidget* found, QObject* parent);

    void Show(const NowPlaying& now);

private:
    void SeekToSlider();
    void MarkPlaying(int row);

    PlayerRow row_;
    QListWidget* found_;
    int playingRow_ = -1;
};
