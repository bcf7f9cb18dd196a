// The application object: it runs the main dialog modally and ends with it.
#pragma once

#include <QApplication>

class CTunehoundApp : public QApplication {
    Q_OBJECT

public:
    CTunehoundApp(int& argc, char** argv);

    // Runs the main dialog to its end; false, as there is nothing left to run after it.
    bool InitInstance();
};
