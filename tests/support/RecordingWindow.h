// SPDX-License-Identifier: GPL-3.0-or-later
// A Window that records every call, for tests: texts by control, list lines, messages,
// beeps, and the whole call sequence in order. Safe to call from any thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Window.h"

class RecordingWindow : public Window {
public:
    struct Call {
        std::string kind;   // "SetText", "ReplaceList", "AddListLine", "ShowMessage", "Beep", ...
        int control;        // 0 where the call names none
        std::string text;
    };

    RecordingWindow();    // installs itself as the active window
    ~RecordingWindow() override;

    void SetText(int control, const std::string& text) override;
    std::string GetText(int control) override;
    void ResetList(int control) override;
    void AddListLine(int control, const std::string& text) override;
    void ReplaceList(int control, std::vector<std::string> lines) override;   // one call
    int SelectedIndex(int control) override;
    bool IsChecked(int control) override;
    void SetChecked(int control, bool checked) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageWithoutWaiting(const std::string& text) override;
    std::vector<int> HiddenLines(int control) override;
    void Beep(int frequency, int milliseconds) override;

    // Test side: state set up and read back.
    void Select(int control, int index);
    void Hide(int control, std::vector<int> lines);   // in increasing order
    std::vector<std::string> Lines(int control);
    // Every message, those that wait and those that do not (ShowMessageWithoutWaiting).
    std::vector<std::string> Messages();
    std::vector<std::string> TextsSet(int control);   // every text set on control, in order
    std::vector<Call> Calls();
    int BeepCount();

    // Waits up to timeout for predicate to hold; it may call the window's own methods.
    bool WaitFor(const std::function<bool()>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    void Record(const std::string& kind, int control, const std::string& text);

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, std::string> texts_;
    std::map<int, std::vector<std::string>> lines_;
    std::map<int, int> selection_;
    std::map<int, std::vector<int>> hidden_;
    std::map<int, bool> checked_;
    std::vector<Call> calls_;
};
