// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/qt/DesktopOpen.h"

namespace {

const char noBrowserText[] = "ヘルプを表示するブラウザを起動できませんでした。\nヘルプのファイル: ";

}  // namespace

QUrl HelpPageUrl()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    QString page = programFolder.absoluteFilePath(QStringLiteral("../" TUNEHOUND_HELP_INSTALLED));
    if (!QFileInfo::exists(page))
        page = programFolder.absoluteFilePath(QStringLiteral(TUNEHOUND_HELP_BESIDE));
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(page));
    url.setFragment(QStringLiteral("topic100"));
    return url;
}

void OpenHelpPage(QObject* owner, const std::function<void(const std::string&)>& report)
{
    const QUrl page = HelpPageUrl();
    OpenWithDesktop(owner, page, [report, page] { report(noBrowserText + page.toLocalFile().toStdString()); });
}
