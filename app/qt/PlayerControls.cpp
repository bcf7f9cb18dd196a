// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/PlayerControls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "app/Commands.h"
#include "playback/PlayLoop.h"

namespace {

const char pauseText[] = "一時停止";
const char resumeText[] = "再開";

QString MinutesAndSeconds(long long microseconds)
{
    const long long seconds = microseconds / 1000000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int Milliseconds(long long microseconds)
{
    return static_cast<int>(std::min<long long>(microseconds / 1000, INT_MAX));
}

}  // namespace

QString PositionText(long long position, long long length)
{
    return MinutesAndSeconds(position) + QStringLiteral(" / ") + MinutesAndSeconds(length);
}

// The slider seeks when the user lets it go, or moves it by a click or a key; the watch's
// own moves of it are not the user's.
PlayerControls::PlayerControls(const PlayerRow& row, QListWidget* found, QObject* parent)
    : QObject(parent), row_(row), found_(found)
{
    connect(row_.previous, &QPushButton::clicked, this, [] { PreviousSong(); });
    connect(row_.pause, &QPushButton::clicked, this, [] { PauseOrResumePlayback(); });
    connect(row_.next, &QPushButton::clicked, this, [] { NextSong(); });
    connect(row_.position, &QSlider::sliderReleased, this, &PlayerControls::SeekToSlider);
    connect(row_.position, &QSlider::valueChanged, this, [this] {
        if (!row_.position->isSliderDown())
            SeekToSlider();
    });
    Show(NowPlaying());
}

void PlayerControls::Show(const NowPlaying& now)
{
    const bool playing = now.state != PlayState::Stopped;
    for (QWidget* control : {static_cast<QWidget*>(row_.previous), static_cast<QWidget*>(row_.pause),
                             static_cast<QWidget*>(row_.next)})
        control->setEnabled(playing);
    row_.position->setEnabled(playing && now.length > 0);
    row_.pause->setText(QString::fromUtf8(now.state == PlayState::Paused ? resumeText : pauseText));
    if (!row_.position->isSliderDown()) {
        const QSignalBlocker quiet(row_.position);
        row_.position->setRange(0, Milliseconds(now.length));
        row_.position->setValue(Milliseconds(now.position));
    }
    row_.time->setText(PositionText(now.position, now.length));
    MarkPlaying(playing ? now.entry.foundIndex : -1);
}

void PlayerControls::SeekToSlider()
{
    SeekTo(1000LL * row_.position->value());
}

// A row the list has replaced since lost its bold; it gets it again.
void PlayerControls::MarkPlaying(int row)
{
    auto setBold = [this](int at, bool bold) {
        QListWidgetItem* item = found_->item(at);
        if (!item || item->font().bold() == bold)
            return;
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
    };
    if (row != playingRow_) {
        setBold(playingRow_, false);
        if (QListWidgetItem* item = found_->item(row))
            found_->scrollToItem(item);
        playingRow_ = row;
    }
    setBold(row, true);
}
