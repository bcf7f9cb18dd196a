// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/ConsoleWindow.h"

#include <cstdio>

#include "app/cli/Interrupts.h"

void ConsoleWindow::PrintLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleWindow::SetText(int control, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    texts_[control] = text;
    switch (control) {
    case IDC_STATUS: PrintLine("status: " + text); break;
    case IDC_PLAY_STATUS: PrintLine("play-status: " + text); break;
    case IDC_FOUND_COUNT: PrintLine("found-count: " + text); break;
    case IDC_STOCK_COUNT: PrintLine("stock-count: " + text); break;
    case IDC_PAGE_TEXT: PrintLine("page: " + std::to_string(text.size()) + " bytes"); break;
    default: break;
    }
}

std::string ConsoleWindow::GetText(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return texts_[control];
}

void ConsoleWindow::ResetList(int) {}

void ConsoleWindow::AddListLine(int control, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (control == IDC_FOUND_LIST)
        PrintLine("found: " + text);
}

bool ConsoleWindow::ShowsLines(int control)
{
    return control == IDC_FOUND_LIST;
}

int ConsoleWindow::SelectedIndex(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = selection_.find(control);
    return found == selection_.end() ? -1 : found->second;
}

bool ConsoleWindow::IsChecked(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return checked_[control];
}

void ConsoleWindow::SetChecked(int control, bool checked)
{
    std::lock_guard<std::mutex> guard(lock_);
    checked_[control] = checked;
}

void ConsoleWindow::ShowMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    PrintLine("message: " + text);
}

void ConsoleWindow::ShowStatusAndMessage(const std::string& status, const std::string& text)
{
    ShowMessage(text);
    SetText(IDC_STATUS, status);
}

void ConsoleWindow::Beep(int, int)
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void ConsoleWindow::WaitUntil(const std::function<bool()>& done, int pollMilliseconds)
{
    while (!done())
        if (const int signal = TakeInterrupt(pollMilliseconds))
            EndAtInterrupt(signal);
}

void ConsoleWindow::Select(int control, int index)
{
    std::lock_guard<std::mutex> guard(lock_);
    selection_[control] = index;
}
