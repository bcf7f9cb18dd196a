// SPDX-License-Identifier: GPL-3.0-or-later
// The media type a Content-Type header names, compared as HTTP compares it.
#pragma once

// contentType's type and subtype, without its parameters and the blanks around it, is type
// in any letter case.
bool IsMediaType(const char* contentType, const char* type);
