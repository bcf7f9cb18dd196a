// SPDX-License-Identifier: GPL-3.0-or-later
// The console front end's window: every write into the window becomes one line on
// standard output, in the order of the writes; message boxes print and return at once.
// Its waits take the interrupts (blocked, Interrupts.h): one during a wait ends the
// process at once with status 128 + its signal, 130 for Ctrl-C.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/Window.h"

class ConsoleWindow final : public Window {
public:
    void SetText(int control, const std::string& text) override;
    std::string GetText(int control) override;
    void ResetList(int control) override;
    void AddListLine(int control, const std::string& text) override;
    // The found list only, a line for each song.
    bool ShowsLines(int control) override;
    int SelectedIndex(int control) override;
    bool IsChecked(int control) override;
    void SetChecked(int control, bool checked) override;
    void ShowMessage(const std::string& text) override;
    // The message line first, so that the status is the last line.
    void ShowStatusAndMessage(const std::string& status, const std::string& text) override;
    void Beep(int frequency, int milliseconds) override;
    void WaitUntil(const std::function<bool()>& done, int pollMilliseconds) override;

    void Select(int control, int index);

private:
    void PrintLine(const std::string& line);

    std::mutex lock_;
    std::map<int, std::string> texts_;
    std::map<int, int> selection_;
    std::map<int, bool> checked_;
};
