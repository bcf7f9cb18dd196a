// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Window.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class NoWindow final : public Window {
public:
    void SetText(int, const std::string&) override {}
    std::string GetText(int) override { return std::string(); }
    void ResetList(int) override {}
    void AddListLine(int, const std::string&) override {}
    int SelectedIndex(int) override { return -1; }
    bool IsChecked(int) override { return false; }
    void SetChecked(int, bool) override {}
    void ShowMessage(const std::string&) override {}
    void Beep(int, int) override {}
    bool ShowsLines(int) override { return false; }
};

NoWindow noWindow;
std::atomic<Window*> activeWindow{nullptr};

}  // namespace

void Window::ReplaceList(int control, std::vector<std::string> lines)
{
    ResetList(control);
    for (const std::string& line : lines)
        AddListLine(control, line);
}

bool Window::ShowsLines(int)
{
    return true;
}

void Window::ShowMessageWithoutWaiting(const std::string& text)
{
    ShowMessage(text);
}

std::vector<int> Window::HiddenLines(int)
{
    return {};
}

void Window::ShowStatusAndMessage(const std::string& status, const std::string& text)
{
    SetText(IDC_STATUS, status);
    ShowMessage(text);
}

void Window::WaitUntil(const std::function<bool()>& done, int pollMilliseconds)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
}

void SetWindow(Window* window)
{
    activeWindow.store(window, std::memory_order_release);
}

Window& ActiveWindow()
{
    Window* window = activeWindow.load(std::memory_order_acquire);
    return window ? *window : noWindow;
}
