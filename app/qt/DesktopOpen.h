// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a file or folder with the desktop's launcher, xdg-open, which picks the browser
// or file manager.
#pragma once

#include <QUrl>
#include <functional>

class QObject;

// Starts xdg-open on url. When it cannot be started, or ends saying that it could not open
// the url, failed runs on the owner's thread, unless the owner has gone by then.
void OpenWithDesktop(QObject* owner, const QUrl& url, const std::function<void()>& failed);
