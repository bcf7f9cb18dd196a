// SPDX-License-Identifier: GPL-3.0-or-later
// The window's MPRIS 2 service on the session bus: the name org.mpris.MediaPlayer2.tunehound
// (a second window takes ….instance<pid>), the object /org/mpris/MediaPlayer2 with one
// adaptor per interface, and the signals that tell of changes. Without a session bus it
// does nothing, and says nothing.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "playback/MidiPlayer.h"

class MprisPlayer;
class QWidget;

class MprisService : public QObject {
    Q_OBJECT

public:
    using TitleOfFound = std::function<QString(int foundIndex)>;

    // window: raised by Raise; foundTitle: a found entry's title as the window shows it.
    MprisService(QWidget* window, TitleOfFound foundTitle);
    ~MprisService() override;

    QString FoundTitle(int foundIndex) const;

    // Tells of what changed since last told: PropertiesChanged, and Seeked after a jump.
    void Show(const NowPlaying& now);
    void SendChanges();   // of what plays now

private:
    // The one way PropertiesChanged goes out: with the properties whose values differ
    // from those sent last, and none when none does.
    void SendPropertiesChanged(const QString& interface, const QVariantMap& properties);

    QDBusConnection connection_;
    TitleOfFound foundTitle_;
    MprisPlayer* player_ = nullptr;   // null without a bus
    QString name_;                    // the name owned, empty for none
    QVariantMap sent_;                // the player's properties as last told
    int jumps_ = 0;                   // the player's, as last told
};
