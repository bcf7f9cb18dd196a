// SPDX-License-Identifier: GPL-3.0-or-later
// The folder the window saves into: as its title shows it, and opened in the file manager.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QObject;

// "Tunehound Ver 1.1 — " and the working directory, the home directory shown as "~"; the
// version alone when the working directory could not be read.
QString MainWindowTitle();

// Starts xdg-open on the working directory. When no file manager can be started, report
// receives the text to tell the user, naming the folder, as the help page's does.
void OpenSaveFolder(QObject* owner, const std::function<void(const std::string&)>& report);
