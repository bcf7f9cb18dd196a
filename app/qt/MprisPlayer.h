// SPDX-License-Identifier: GPL-3.0-or-later
// MPRIS 2's interface org.mpris.MediaPlayer2.Player: what plays and where, read from the
// player each time, and the player's commands. Positions are in microseconds.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

#include "playback/MidiPlayer.h"

class MprisService;

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    MprisPlayer(QObject* object, MprisService* service);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const;
    double Volume() const;   // the sound settings' volume over its whole range, 0 to 1
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const { return CanGoNext(); }
    bool CanPlay() const;
    bool CanPause() const { return CanGoNext(); }
    bool CanSeek() const;
    bool CanControl() const { return true; }

    // The properties PropertiesChanged tells of, as they stand for now.
    QVariantMap ChangingProperties(const NowPlaying& now) const;

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString& uri);

signals:
    void Seeked(qlonglong position);

private:
    QVariantMap MetadataOf(const NowPlaying& now) const;

    MprisService* service_;
};

// The track id of what plays: /org/tunehound/track/<catalogue number> for a found entry,
// /org/tunehound/file/<n> for the n-th opened file (from 0), MPRIS's NoTrack for none.
QDBusObjectPath TrackIdOf(const NowPlaying& now);
