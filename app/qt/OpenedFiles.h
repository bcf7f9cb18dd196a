// SPDX-License-Identifier: GPL-3.0-or-later
// Files the desktop opens with the window (its command line, the media keys' OpenUri):
// played in turn, each once, apart from the collection.
#pragma once

#include <QStringList>

// paths: absolute, or from the current directory. Nothing for none.
void PlayOpenedFiles(const QStringList& paths);
