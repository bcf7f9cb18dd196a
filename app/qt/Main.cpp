// tunehound: the Tunehound window.
#include "app/qt/TunehoundApp.h"

int main(int argc, char** argv)
{
    CTunehoundApp app(argc, argv);
    app.InitInstance();
    return 0;
}
