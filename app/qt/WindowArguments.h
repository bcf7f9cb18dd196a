// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line: the folder the collection is kept in (-C DIR, --directory DIR,
// or --music-folder), files to play, --help and --version.
#pragma once

#include <QString>
#include <QStringList>

struct WindowArguments {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    QStringList folders;   // Run: entered in turn, each relative to the one before; none for
                           // the current directory
    QStringList files;     // Run: to play in turn, absolute (from the current directory)
    QString text;          // ShowHelp: the help; Refuse: what is wrong and the usage, for
                           // standard error
};

// arguments as QCoreApplication::arguments() gives them, the program's name first.
WindowArguments ParseWindowArguments(const QStringList& arguments);

// The music folder's Tunehound folder, as the desktop entry starts the window on; empty
// when the system names no music folder.
QString MusicCollectionFolder();
