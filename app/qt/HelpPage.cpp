#include "app/qt/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

const char noBrowserText[] = "ヘルプを表示するブラウザを起動できませんでした。\nヘルプのファイル: ";

}  // namespace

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

// The launcher has no parent: a browser it is still running when the program ends is not
// killed with it. Its exit status is the only sign of failure, as it reports on stderr.
void OpenHelpPage(QObject* owner, const std::function<void(const std::string&)>& report)
{
    const QUrl page = HelpPageUrl();
    auto* launcher = new QProcess;
    launcher->setProcessChannelMode(QProcess::ForwardedChannels);
    auto failed = [report, page] {
        report(noBrowserText + page.toLocalFile().toStdString());
    };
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
    launcher->start(QStringLiteral("xdg-open"), {page.toString(QUrl::FullyEncoded)});
}
