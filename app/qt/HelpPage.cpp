#include "app/qt/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QUrl HelpPageUrl()
{
    const QDir prefix(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    QString page = prefix.absoluteFilePath(QStringLiteral(TUNEHOUND_HELP_INSTALLED));
    if (!QFileInfo::exists(page))
        page = QStringLiteral(TUNEHOUND_HELP_SOURCE);
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(page));
    url.setFragment(QStringLiteral("topic100"));
    return url;
}
