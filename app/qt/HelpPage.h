// SPDX-License-Identifier: GPL-3.0-or-later
// Where the help page is (under the installation's prefix, share/tunehound/help, or else in
// help/ beside the program, as a build leaves it), and opening it in a browser through the
// desktop's launcher.
#pragma once

#include <QUrl>
#include <functional>
#include <string>

class QObject;

// The help page at its topic 100 anchor.
QUrl HelpPageUrl();

// Starts xdg-open on the help page. When it cannot be started, or ends saying that it could
// not open the page, report receives the text to tell the user, on the owner's thread,
// unless the owner has gone by then.
void OpenHelpPage(QObject* owner, const std::function<void(const std::string&)>& report);
