// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/MainTemplate.h"

#include "platform/Window.h"

const ControlTemplate MainTemplate[] = {
    {IDOK, ControlKind::DefaultButton, 210, 260, 80, 20, "終了"},
    {IDC_START_SEARCH, ControlKind::Button, 5, 240, 225, 15, "探索開始/終了"},
    {IDC_PAGE_TEXT, ControlKind::PageText, 5, 5, 155, 185, nullptr},
    {IDC_STATUS, ControlKind::ReadOnlyLine, 80, 195, 390, 12, nullptr},
    {IDC_FOUND_LIST, ControlKind::FoundList, 320, 5, 150, 170, nullptr},
    {IDC_STOCK_LIST, ControlKind::StockList, 165, 5, 150, 170, nullptr},
    {IDC_STOCK_COUNT, ControlKind::ReadOnlyLine, 240, 180, 75, 12, nullptr},
    {IDC_URL_EDIT, ControlKind::UrlEdit, 5, 220, 160, 15, nullptr},
    {IDC_ADD_URL, ControlKind::Button, 170, 220, 60, 15, "URL追加"},
    {IDC_STATUS_LABEL, ControlKind::Label, 5, 195, 70, 10, "状態"},
    {IDC_STOCK_LABEL, ControlKind::Label, 165, 180, 70, 10, "蓄積数"},
    {IDC_FOUND_LABEL, ControlKind::Label, 320, 180, 70, 10, "発見数"},
    {IDC_FOUND_COUNT, ControlKind::ReadOnlyLine, 395, 180, 75, 12, nullptr},
    {IDC_PLAY, ControlKind::Button, 245, 240, 225, 15, "選択ファイルの演奏"},
    {IDC_PLAY_STATUS, ControlKind::ReadOnlyLine, 245, 220, 225, 15, nullptr},
    {IDC_HELP_BUTTON, ControlKind::Button, 405, 260, 65, 20, "ヘルプ"},
    {IDC_CHECK_URL, ControlKind::CheckBox, 5, 210, 120, 10, "URLのチェック"},
};

const int MainTemplateCount = sizeof MainTemplate / sizeof MainTemplate[0];
