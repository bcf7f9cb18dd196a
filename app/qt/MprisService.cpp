// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/MprisService.h"

#include <QDBusMessage>
#include <QStringList>
#include <QWidget>
#include <unistd.h>

#include "app/qt/MprisPlayer.h"
#include "app/qt/MprisRoot.h"

namespace {

const char objectPath[] = "/org/mpris/MediaPlayer2";
const char serviceName[] = "org.mpris.MediaPlayer2.tunehound";
const char playerInterface[] = "org.mpris.MediaPlayer2.Player";

}  // namespace

MprisService::MprisService(QWidget* window, TitleOfFound foundTitle)
    : QObject(window), connection_(QDBusConnection::sessionBus()), foundTitle_(std::move(foundTitle))
{
    if (!connection_.isConnected())
        return;
    auto* object = new QObject(this);
    new MprisRoot(object, window);
    auto* player = new MprisPlayer(object, this);
    if (!connection_.registerObject(QString::fromLatin1(objectPath), object))
        return;
    const QString name = QString::fromLatin1(serviceName);
    for (const QString& candidate : {name, name + QStringLiteral(".instance%1").arg(getpid())})
        if (connection_.registerService(candidate)) {
            name_ = candidate;
            break;
        }
    player_ = player;
    jumps_ = ThePlayer().Now().jumps;
    sent_ = player_->ChangingProperties(ThePlayer().Now());
}

MprisService::~MprisService()
{
    if (!connection_.isConnected())
        return;
    if (!name_.isEmpty())
        connection_.unregisterService(name_);
    connection_.unregisterObject(QString::fromLatin1(objectPath));
}

QString MprisService::FoundTitle(int foundIndex) const
{
    return foundTitle_(foundIndex);
}

void MprisService::Show(const NowPlaying& now)
{
    if (!player_)
        return;
    SendPropertiesChanged(QString::fromLatin1(playerInterface), player_->ChangingProperties(now));
    if (now.jumps != jumps_) {
        jumps_ = now.jumps;
        emit player_->Seeked(now.position);
    }
}

void MprisService::SendChanges()
{
    Show(ThePlayer().Now());
}

void MprisService::SendPropertiesChanged(const QString& interface, const QVariantMap& properties)
{
    QVariantMap changed;
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        if (sent_.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    if (changed.isEmpty())
        return;
    for (auto property = changed.cbegin(); property != changed.cend(); ++property)
        sent_.insert(property.key(), property.value());
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    connection_.send(signal);
}
