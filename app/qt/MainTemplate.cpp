// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/MainTemplate.h"

#include "platform/Window.h"

// The seed's controls lie this far below the window's top, under the filter's row.
constexpr int SeedTop = 17;

const ControlTemplate MainTemplate[] = {
    {IDOK, ControlKind::DefaultButton, 210, SeedTop + 260, 80, 20, "終了"},
    {IDC_START_SEARCH, ControlKind::Button, 5, SeedTop + 240, 225, 15, "探索開始/終了"},
    {IDC_PAGE_TEXT, ControlKind::PageText, 5, SeedTop + 5, 155, 185, nullptr},
    {IDC_STATUS, ControlKind::ReadOnlyLine, 80, SeedTop + 195, 390, 12, nullptr},
    {IDC_FILTER_LABEL, ControlKind::Label, 245, 5, 70, 10, "絞り込み"},
    {IDC_FILTER_EDIT, ControlKind::FilterEdit, 320, 5, 150, 12, nullptr, "絞り込み"},
    {IDC_FOUND_LIST, ControlKind::FoundList, 320, SeedTop + 5, 150, 170, nullptr},
    {IDC_STOCK_LIST, ControlKind::StockList, 165, SeedTop + 5, 150, 170, nullptr},
    {IDC_STOCK_COUNT, ControlKind::ReadOnlyLine, 240, SeedTop + 180, 75, 12, nullptr},
    {IDC_URL_EDIT, ControlKind::UrlEdit, 5, SeedTop + 220, 160, 15, nullptr},
    {IDC_ADD_URL, ControlKind::Button, 170, SeedTop + 220, 60, 15, "URL追加"},
    {IDC_STATUS_LABEL, ControlKind::Label, 5, SeedTop + 195, 70, 10, "状態"},
    {IDC_STOCK_LABEL, ControlKind::Label, 165, SeedTop + 180, 70, 10, "蓄積数"},
    {IDC_FOUND_LABEL, ControlKind::Label, 320, SeedTop + 180, 70, 10, "発見数"},
    {IDC_FOUND_COUNT, ControlKind::ReadOnlyLine, 395, SeedTop + 180, 75, 12, nullptr},
    {IDC_PLAY, ControlKind::Button, 245, SeedTop + 240, 225, 15, "選択ファイルの演奏"},
    {IDC_PLAY_STATUS, ControlKind::ReadOnlyLine, 245, SeedTop + 220, 225, 15, nullptr},
    {IDC_HELP_BUTTON, ControlKind::Button, 405, SeedTop + 260, 65, 20, "ヘルプ"},
    {IDC_CHECK_URL, ControlKind::CheckBox, 5, SeedTop + 210, 120, 10, "URLのチェック"},
    {IDC_PREVIOUS, ControlKind::Button, 5, SeedTop + 285, 55, 15, "前の曲"},
    {IDC_PAUSE, ControlKind::Button, 65, SeedTop + 285, 55, 15, "一時停止"},
    {IDC_NEXT, ControlKind::Button, 125, SeedTop + 285, 55, 15, "次の曲"},
    {IDC_POSITION, ControlKind::Slider, 185, SeedTop + 285, 215, 15, nullptr, "演奏位置"},
    {IDC_PLAY_TIME, ControlKind::TimeText, 405, SeedTop + 287, 65, 10, "0:00 / 0:00"},
};

const int MainTemplateCount = sizeof MainTemplate / sizeof MainTemplate[0];
