// SPDX-License-Identifier: GPL-3.0-or-later
// Template 102, the main window: its size and its controls in tab order, in dialog units.
// Above the seed's controls a row holds the found list's filter, below them the player's
// row; the seed's controls keep their places among themselves.
#pragma once

constexpr int MainTemplateWidth = 494;
constexpr int MainTemplateHeight = 323;

enum class ControlKind {
    DefaultButton,
    Button,
    PageText,       // multi-line, read-only, both scroll bars
    ReadOnlyLine,   // status lines and counters
    UrlEdit,
    FoundList,      // vertical scroll bar always shown
    StockList,
    Label,          // centred, sunken
    CheckBox,
    FilterEdit,     // an edit with a clear button
    Slider,         // horizontal
    TimeText,       // plain text, centred
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    int x, y, width, height;
    const char* startUpText;   // null for the controls the program fills
    const char* accessibleName = nullptr;   // for a control no caption names
};

extern const ControlTemplate MainTemplate[];
extern const int MainTemplateCount;
