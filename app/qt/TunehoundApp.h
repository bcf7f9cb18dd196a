// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: it runs the main dialog modally and ends with it.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTranslator>

class CTunehoundApp : public QApplication {
    Q_OBJECT

public:
    CTunehoundApp(int& argc, char** argv);

    // Enters each folder in turn, made when missing, before the dialog reads the working
    // directory; false, once the user has been told why, when one cannot be.
    bool EnterCollectionFolders(const QStringList& folders);

    // Runs the main dialog to its end, playing files (paths) first; false, as there is
    // nothing left to run after it.
    bool InitInstance(const QStringList& files);

private:
    QTranslator qtTranslator_;
};
