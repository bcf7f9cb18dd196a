// SPDX-License-Identifier: GPL-3.0-or-later
// The stock list's entries as plain values, for comparing in tests.
#pragma once

#include <string>
#include <vector>

#include "crawler/CrawlLists.h"

inline std::vector<std::string> StockUrls()
{
    std::vector<std::string> urls;
    for (int i = 0; i < StockCount.load(); ++i)
        urls.push_back(StockList[i].url);
    return urls;
}

inline std::vector<int> StockScores()
{
    std::vector<int> scores;
    for (int i = 0; i < StockCount.load(); ++i)
        scores.push_back(StockList[i].score);
    return scores;
}
