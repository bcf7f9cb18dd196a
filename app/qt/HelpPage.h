// Where the help page is: installed beside the program, or else in the source tree.
#pragma once

#include <QUrl>

// The help page at its topic 100 anchor.
QUrl HelpPageUrl();
