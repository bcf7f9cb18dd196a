// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/SearchConsole.h"

#include <cstdio>

#include "crawler/Searching.h"

// The search thread writes the stock counter once per pass, at its end, so the Nth such
// write is where the stop request goes.
void SearchConsole::SetText(int control, const std::string& text)
{
    if (control == IDC_STATUS)
        CountStatus(text);
    console_.SetText(control, text);
    if (control == IDC_STOCK_COUNT && std::this_thread::get_id() != commandThread_ && ++passes_ == maxPasses_)
        g_searching.store(0);
}

void SearchConsole::ShowStatusAndMessage(const std::string& status, const std::string& text)
{
    CountStatus(status);
    console_.ShowStatusAndMessage(status, text);
}

void SearchConsole::CountStatus(const std::string& status)
{
    if (status.find("は保存済みの曲と同じです。") != std::string::npos)
        held_.fetch_add(1);
    if (status.find("の読み込みに失敗しました") != std::string::npos)
        failed_.fetch_add(1);
}

std::string SummaryLine(const SearchFigures& figures)
{
    char line[160];
    std::snprintf(line, sizeof line, "summary: %d pages, %d songs saved, %d already held, %d failed, %.1f s",
                  figures.pages, figures.saved, figures.held, figures.failed, figures.seconds);
    return line;
}
