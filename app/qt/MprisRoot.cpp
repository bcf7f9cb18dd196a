// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/MprisRoot.h"

#include <QWidget>

MprisRoot::MprisRoot(QObject* object, QWidget* window) : QDBusAbstractAdaptor(object), window_(window) {}

QString MprisRoot::Identity() const
{
    return QStringLiteral("Tunehound");
}

QString MprisRoot::DesktopEntry() const
{
    return QStringLiteral("tunehound");
}

QStringList MprisRoot::SupportedUriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList MprisRoot::SupportedMimeTypes() const
{
    return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")};
}

void MprisRoot::Raise()
{
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MprisRoot::Quit() {}
