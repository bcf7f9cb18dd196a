// SPDX-License-Identifier: GPL-3.0-or-later
// Template 102, the main window: its size and its controls in tab order, in dialog units.
#pragma once

constexpr int MainTemplateWidth = 494;
constexpr int MainTemplateHeight = 286;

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
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    int x, y, width, height;
    const char* startUpText;   // null for the controls the program fills
};

extern const ControlTemplate MainTemplate[];
extern const int MainTemplateCount;
