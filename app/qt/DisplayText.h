// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the bytes of pages and titles into text for display. Only what is shown is
// decoded: the bytes the engine stores and compares never change.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The decoder name for the Shift-JIS or EUC-JP charset a page declares in its first bytes
// (CharsetOfPage); empty when it declares neither.
QByteArray JapaneseCharsetOf(const std::string& page);

// UTF-8 when the bytes are valid UTF-8, otherwise decoded by charset (from
// JapaneseCharsetOf) when there is one, otherwise Latin-1.
QString DecodeForDisplay(const std::string& bytes, const QByteArray& charset);
