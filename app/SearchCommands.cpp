// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands of the main window: Start Search, Add URL, Quit and the menu's
// emptying of the search lists.
#include <string>

#include "app/Commands.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchFile.h"
#include "crawler/SearchLoop.h"
#include "crawler/UrlPolicy.h"
#include "platform/HttpClient.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

// A running search is stopped whatever the stock count: its last URL may be in hand. A
// search that could save nothing does not start.
void StartStopSearch()
{
    if (g_searching.load() != 0) {
        RequestSearchStop();
        return;
    }
    if (StockCount.load() == 0) {
        ShowError(105);
        return;
    }
    if (WorkingDirectoryTakesFiles())
        StartSearchThread();
}

void AddUrlFromEdit()
{
    Window& window = ActiveWindow();
    const std::string typed = window.GetText(IDC_URL_EDIT);
    if (!AddTypedUrl(typed.c_str(), window.IsChecked(IDC_CHECK_URL) ? 1 : 0)) {
        window.ShowMessage("追加できないURLです。");
        return;
    }
    window.SetText(IDC_URL_EDIT, "");
    RefreshLists();
}

int QuitRefused()
{
    if (g_searching.load() != 1)
        return 0;
    ActiveWindow().ShowMessage("検索中は終了できません。");
    return 1;
}

// A search thread still ending its pass would save its lists after they were emptied.
void ClearSearchLists()
{
    if (SearchThreadAlive()) {
        ActiveWindow().ShowMessage("検索中は実行できません。");
        return;
    }
    ResetSearchLists();
    ForgetCookies();
    RemoveSearchFile();
    g_searchHasRun.store(0);
    RefreshLists();
}
