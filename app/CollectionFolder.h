// SPDX-License-Identifier: GPL-3.0-or-later
// The folder the collection is kept in when the command line names one: made when missing
// and entered before anything reads the working directory, as make -C does.
#pragma once

#include <string>

// Creates folder and its missing parents, as mkdir -p does, and makes it the current
// directory. A folder whose absolute path would be longer than 255 bytes, the most
// WorkingDirectory holds, is refused before anything is created. On failure, false with
// the text to tell the user in message.
bool EnterCollectionFolder(const std::string& folder, std::string* message);
