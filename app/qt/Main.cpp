// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound: the Tunehound window.
#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "app/Lifecycle.h"
#include "app/qt/TunehoundApp.h"
#include "app/qt/WindowArguments.h"

namespace {

bool AsksForTextOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "--version") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    // --help and --version open no window, so they need no display either.
    if (AsksForTextOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CTunehoundApp app(argc, argv);
    const WindowArguments arguments = ParseWindowArguments(app.arguments());
    switch (arguments.action) {
    case WindowArguments::Action::ShowHelp:
    case WindowArguments::Action::ShowVersion:
        std::fputs(arguments.text.toLocal8Bit().constData(), stdout);
        return 0;
    case WindowArguments::Action::Refuse:
        std::fputs(arguments.text.toLocal8Bit().constData(), stderr);
        return 2;
    case WindowArguments::Action::Run:
        break;
    }
    if (!app.EnterCollectionFolders(arguments.folders))
        return 1;
    app.InitInstance(arguments.files);
    return 0;
}
