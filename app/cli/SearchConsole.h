// SPDX-License-Identifier: GPL-3.0-or-later
// The console window of tunehound-cli search: it asks the search to stop after the pass
// --max-passes names, and counts from the status lines what the summary line tells.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "app/cli/ConsoleWindow.h"

class SearchConsole final : public Window {
public:
    explicit SearchConsole(int maxPasses) : maxPasses_(maxPasses) {}

    void SetText(int control, const std::string& text) override;
    std::string GetText(int control) override { return console_.GetText(control); }
    void ResetList(int control) override { console_.ResetList(control); }
    void AddListLine(int control, const std::string& text) override { console_.AddListLine(control, text); }
    bool ShowsLines(int control) override { return console_.ShowsLines(control); }
    int SelectedIndex(int control) override { return console_.SelectedIndex(control); }
    bool IsChecked(int control) override { return console_.IsChecked(control); }
    void SetChecked(int control, bool checked) override { console_.SetChecked(control, checked); }
    void ShowMessage(const std::string& text) override { console_.ShowMessage(text); }
    void ShowStatusAndMessage(const std::string& status, const std::string& text) override;
    void Beep(int frequency, int milliseconds) override { console_.Beep(frequency, milliseconds); }

    // Status lines that said a song's bytes were held already, and that a GET failed.
    int HeldSongs() const { return held_.load(); }
    int FailedGets() const { return failed_.load(); }

private:
    void CountStatus(const std::string& status);

    ConsoleWindow console_;
    const int maxPasses_;
    const std::thread::id commandThread_ = std::this_thread::get_id();
    std::atomic<int> passes_{0};
    std::atomic<int> held_{0};
    std::atomic<int> failed_{0};
};

// What a console search did, from its start.
struct SearchFigures {
    int pages;     // page GETs that ended with a response, whatever its status
    int saved;     // songs numbered and catalogued
    int held;      // songs whose bytes the collection held already
    int failed;    // GETs that failed
    double seconds;
};

// "summary: P pages, S songs saved, H already held, F failed, T s", T with one decimal.
std::string SummaryLine(const SearchFigures& figures);
