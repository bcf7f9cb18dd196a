// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/DesktopOpen.h"

#include <QProcess>

// The launcher has no parent: a program it is still running when Tunehound ends is not
// killed with it. Its exit status is the only sign of failure, as it reports on stderr.
void OpenWithDesktop(QObject* owner, const QUrl& url, const std::function<void()>& failed)
{
    auto* launcher = new QProcess;
    launcher->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(launcher, &QProcess::finished, owner,
                     [launcher, failed](int code, QProcess::ExitStatus status) {
                         launcher->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             failed();
                     });
    QObject::connect(launcher, &QProcess::errorOccurred, owner,
                     [launcher, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         launcher->deleteLater();
                         failed();
                     });
    launcher->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
