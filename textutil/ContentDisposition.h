// SPDX-License-Identifier: GPL-3.0-or-later
// The file name a Content-Disposition header gives (RFC 6266): its disposition type is
// ignored, parameter names are matched in any case, and filename* (RFC 5987: UTF-8 or
// ISO-8859-1, %XX escapes) wins over filename when it decodes. A quoted value loses its
// quotes and "\" escapes; an unquoted one runs to ";" and is trimmed; no "%" is decoded in
// filename.
#pragma once

// The name's last component (after the last "/" or "\"), in UTF-8 for filename*, into name
// (size bytes, cut to fit). False, with name empty, when the header gives none or an empty
// one.
bool DispositionFileName(const char* header, char* name, int size);
