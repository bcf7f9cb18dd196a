// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/MprisPlayer.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/Commands.h"
#include "app/qt/MprisService.h"
#include "app/qt/OpenedFiles.h"
#include "app/settings/SoundSettingsFile.h"
#include "collect/FoundList.h"
#include "playback/PlayLoop.h"
#include "platform/SoundSettings.h"

namespace {

NowPlaying Now()
{
    return ThePlayer().Now();
}

bool IsStopped(const NowPlaying& now)
{
    return now.state == PlayState::Stopped;
}

QString StatusOf(const NowPlaying& now)
{
    switch (now.state) {
    case PlayState::Playing: return QStringLiteral("Playing");
    case PlayState::Paused: return QStringLiteral("Paused");
    case PlayState::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

}  // namespace

QDBusObjectPath TrackIdOf(const NowPlaying& now)
{
    if (IsStopped(now) || (now.entry.foundIndex < 0 && now.entry.openedIndex < 0))
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    if (now.entry.foundIndex >= 0)
        return QDBusObjectPath(QStringLiteral("/org/tunehound/track/%1").arg(now.entry.number));
    return QDBusObjectPath(QStringLiteral("/org/tunehound/file/%1").arg(now.entry.openedIndex));
}

MprisPlayer::MprisPlayer(QObject* object, MprisService* service) : QDBusAbstractAdaptor(object), service_(service)
{
}

QString MprisPlayer::PlaybackStatus() const
{
    return StatusOf(Now());
}

QVariantMap MprisPlayer::Metadata() const
{
    return MetadataOf(Now());
}

// A found entry is titled as the found list shows it, an opened file by its name.
QVariantMap MprisPlayer::MetadataOf(const NowPlaying& now) const
{
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackIdOf(now)));
    if (IsStopped(now))
        return metadata;
    const PlayEntry& entry = now.entry;
    const QString title =
        entry.foundIndex >= 0 ? service_->FoundTitle(entry.foundIndex) : QString::fromStdString(entry.name);
    metadata.insert(QStringLiteral("xesam:title"), title);
    metadata.insert(QStringLiteral("xesam:url"),
                    QUrl::fromLocalFile(QFile::decodeName(entry.path.c_str())).toString(QUrl::FullyEncoded));
    if (now.length > 0)
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(now.length));
    return metadata;
}

double MprisPlayer::Volume() const
{
    return static_cast<double>(VolumePercent(KeptSoundSettings().gain)) / MostVolume;
}

// Kept as the settings dialog keeps it, in the settings file; a file that cannot be
// written leaves the volume for this run, as the dialog does, here without a box.
void MprisPlayer::SetVolume(double volume)
{
    ChangeVolume(static_cast<int>(std::lround(std::max(0.0, std::min(volume, 1.0)) * MostVolume)));
    service_->SendChanges();
}

qlonglong MprisPlayer::Position() const
{
    return Now().position;
}

bool MprisPlayer::CanGoNext() const
{
    return !IsStopped(Now());
}

bool MprisPlayer::CanPlay() const
{
    return !IsStopped(Now()) || FoundCount > 0;
}

bool MprisPlayer::CanSeek() const
{
    const NowPlaying now = Now();
    return !IsStopped(now) && now.length > 0;
}

QVariantMap MprisPlayer::ChangingProperties(const NowPlaying& now) const
{
    const bool stopped = IsStopped(now);
    return {
        {QStringLiteral("PlaybackStatus"), StatusOf(now)},
        {QStringLiteral("Metadata"), MetadataOf(now)},
        {QStringLiteral("Volume"), Volume()},
        {QStringLiteral("CanGoNext"), !stopped},
        {QStringLiteral("CanGoPrevious"), !stopped},
        {QStringLiteral("CanPlay"), !stopped || FoundCount > 0},
        {QStringLiteral("CanPause"), !stopped},
        {QStringLiteral("CanSeek"), !stopped && now.length > 0},
    };
}

void MprisPlayer::Next()
{
    NextSong();
}

void MprisPlayer::Previous()
{
    PreviousSong();
}

void MprisPlayer::Pause()
{
    PausePlayback();
    service_->SendChanges();
}

void MprisPlayer::PlayPause()
{
    if (IsStopped(Now()))
        PlayOrResumePlayback();
    else
        PauseOrResumePlayback();
    service_->SendChanges();
}

void MprisPlayer::Stop()
{
    StopPlaybackSayingSo();
    service_->SendChanges();
}

void MprisPlayer::Play()
{
    PlayOrResumePlayback();
    service_->SendChanges();
}

// Past the end is the next song, before the start the start.
void MprisPlayer::Seek(qlonglong offset)
{
    const NowPlaying now = Now();
    if (!IsStopped(now) && now.length > 0)
        SeekTo(now.position + offset);
    service_->SendChanges();
}

// Only for the track that plays, so that a request meant for the one before is dropped.
void MprisPlayer::SetPosition(const QDBusObjectPath& track, qlonglong position)
{
    const NowPlaying now = Now();
    if (!IsStopped(now) && track == TrackIdOf(now))
        SeekTo(position);
    service_->SendChanges();
}

void MprisPlayer::OpenUri(const QString& uri)
{
    const QUrl url(uri);
    if (url.isLocalFile())
        PlayOpenedFiles({url.toLocalFile()});
}
