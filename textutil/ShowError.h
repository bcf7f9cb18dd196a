// SPDX-License-Identifier: GPL-3.0-or-later
// The error reporter: one modal message box whose text is chosen by an error code.
#pragma once

// The message text of an error code, UTF-8.
const char* ErrorText(int code);

// Shows ErrorText(code) in a modal box; returns once it has been dismissed.
int ShowError(int code);
