// tunehound: the Tunehound window.
#include <cstdio>

#include "app/Lifecycle.h"
#include "app/qt/TunehoundApp.h"
#include "app/qt/WindowArguments.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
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
    app.InitInstance();
    return 0;
}
