// SPDX-License-Identifier: GPL-3.0-or-later
// The names a page or a header may give its encoding, as browsers accept them (the
// Encoding Standard's labels), each read as one of the charset families the program cuts
// and decodes text by.
#pragma once

#include <string_view>

#include "textutil/PageCharset.h"

// The family of the encoding label names, ASCII white space around it cut and letters
// compared in any case; false when it names no encoding. UTF-16's labels give UTF-8, as
// a page's own declaration of them does in a browser; the labels of every other encoding
// than UTF-8, Shift_JIS and EUC-JP give SingleByte.
bool CharsetOfLabel(std::string_view label, PageCharset* charset);
