#include "app/qt/TunehoundApp.h"

#include <QIcon>

#include "app/qt/TunehoundDlg.h"

CTunehoundApp::CTunehoundApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tunehound"));
    setDesktopFileName(QStringLiteral("tunehound"));
    setWindowIcon(QIcon(QStringLiteral(":/tunehound.svg")));
}

bool CTunehoundApp::InitInstance()
{
    CTunehoundDlg dialog;
    dialog.exec();
    return false;
}
