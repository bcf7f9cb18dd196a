// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/TunehoundApp.h"

#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "app/CollectionFolder.h"
#include "app/qt/OpenedFiles.h"
#include "app/qt/TunehoundDlg.h"

// The window speaks Japanese whatever the desktop's language, so the toolkit's own
// dialogs (the file chooser, the standard buttons) are made to speak it too.
CTunehoundApp::CTunehoundApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tunehound"));
    setDesktopFileName(QStringLiteral("tunehound"));
    setWindowIcon(QIcon(QStringLiteral(":/tunehound.svg")));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (qtTranslator_.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslator_);
    else
        std::fputs("tunehound: Qt's Japanese translations (qtbase_ja.qm, package qt6-translations-l10n) "
                   "are missing: the toolkit's own dialogs speak English\n",
                   stderr);
}

bool CTunehoundApp::EnterCollectionFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        std::string message;
        if (EnterCollectionFolder(QFile::encodeName(folder).toStdString(), &message))
            continue;
        std::fprintf(stderr, "tunehound: %s\n", message.c_str());
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tunehound"), QString::fromStdString(message),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
    return true;
}

bool CTunehoundApp::InitInstance(const QStringList& files)
{
    CTunehoundDlg dialog;
    PlayOpenedFiles(files);
    dialog.exec();
    return false;
}
