// SPDX-License-Identifier: GPL-3.0-or-later
// The error reporter: one message whose text is chosen by an error code, shown in a modal
// box, or given to the calling thread's own report where it has one.
#pragma once

#include <string>

// The message text of an error code, UTF-8.
const char* ErrorText(int code);

// Shows ErrorText(code) as ShowMessageText does.
int ShowError(int code);

// Gives text to the calling thread's report, or else shows it in a modal box and returns
// once that has been dismissed.
void ShowMessageText(const std::string& text);

// The calling thread's messages go to report from now on; null brings back the modal box.
// The play thread's must not wait on the user.
using MessageReport = void (*)(const std::string& text);
void SetThreadMessageReport(MessageReport report);
