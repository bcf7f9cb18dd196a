// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/SaveFolder.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "app/qt/DesktopOpen.h"
#include "collect/SavedNames.h"

namespace {

const char noFileManagerText[] =
    "保存先を表示するファイルマネージャを起動できませんでした。\n保存先のディレクトリ: ";

QString SaveFolder()
{
    return QFile::decodeName(WorkingDirectory);
}

QString WithHomeAsTilde(const QString& folder)
{
    const QString home = QDir::homePath();
    if (home == QStringLiteral("/") || !folder.startsWith(home))
        return folder;
    if (folder.size() == home.size())
        return QStringLiteral("~");
    if (folder[home.size()] == QLatin1Char('/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

}  // namespace

QString MainWindowTitle()
{
    const QString title = QStringLiteral("Tunehound Ver " TUNEHOUND_VERSION);
    const QString folder = SaveFolder();
    if (folder.isEmpty())
        return title;
    return title + QString::fromUtf8(" — ") + WithHomeAsTilde(folder);
}

void OpenSaveFolder(QObject* owner, const std::function<void(const std::string&)>& report)
{
    const QString folder = SaveFolder().isEmpty() ? QDir::currentPath() : SaveFolder();
    OpenWithDesktop(owner, QUrl::fromLocalFile(folder),
                    [report, folder] { report(noFileManagerText + folder.toStdString()); });
}
