// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordingWindow.h"

RecordingWindow::RecordingWindow() { SetWindow(this); }

RecordingWindow::~RecordingWindow() { SetWindow(nullptr); }

void RecordingWindow::Record(const std::string& kind, int control, const std::string& text)
{
    calls_.push_back({kind, control, text});
    changed_.notify_all();
}

void RecordingWindow::SetText(int control, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    texts_[control] = text;
    Record("SetText", control, text);
}

std::string RecordingWindow::GetText(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return texts_[control];
}

void RecordingWindow::ResetList(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    lines_[control].clear();
    Record("ResetList", control, "");
}

void RecordingWindow::AddListLine(int control, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    lines_[control].push_back(text);
    Record("AddListLine", control, text);
}

void RecordingWindow::ReplaceList(int control, std::vector<std::string> lines)
{
    std::lock_guard<std::mutex> guard(lock_);
    lines_[control] = std::move(lines);
    Record("ReplaceList", control, "");
}

int RecordingWindow::SelectedIndex(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = selection_.find(control);
    return found == selection_.end() ? -1 : found->second;
}

bool RecordingWindow::IsChecked(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return checked_[control];
}

void RecordingWindow::SetChecked(int control, bool checked)
{
    std::lock_guard<std::mutex> guard(lock_);
    checked_[control] = checked;
    Record("SetChecked", control, checked ? "1" : "0");
}

void RecordingWindow::ShowMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    Record("ShowMessage", 0, text);
}

void RecordingWindow::ShowMessageWithoutWaiting(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    Record("ShowMessageWithoutWaiting", 0, text);
}

std::vector<int> RecordingWindow::HiddenLines(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return hidden_[control];
}

void RecordingWindow::Hide(int control, std::vector<int> lines)
{
    std::lock_guard<std::mutex> guard(lock_);
    hidden_[control] = std::move(lines);
}

void RecordingWindow::Beep(int frequency, int milliseconds)
{
    std::lock_guard<std::mutex> guard(lock_);
    Record("Beep", 0, std::to_string(frequency) + " " + std::to_string(milliseconds));
}

void RecordingWindow::Select(int control, int index)
{
    std::lock_guard<std::mutex> guard(lock_);
    selection_[control] = index;
}

std::vector<std::string> RecordingWindow::Lines(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    return lines_[control];
}

std::vector<std::string> RecordingWindow::Messages()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> messages;
    for (const Call& call : calls_)
        if (call.kind == "ShowMessage" || call.kind == "ShowMessageWithoutWaiting")
            messages.push_back(call.text);
    return messages;
}

std::vector<std::string> RecordingWindow::TextsSet(int control)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> texts;
    for (const Call& call : calls_)
        if (call.kind == "SetText" && call.control == control)
            texts.push_back(call.text);
    return texts;
}

std::vector<RecordingWindow::Call> RecordingWindow::Calls()
{
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

int RecordingWindow::BeepCount()
{
    std::lock_guard<std::mutex> guard(lock_);
    int beeps = 0;
    for (const Call& call : calls_)
        beeps += call.kind == "Beep";
    return beeps;
}

bool RecordingWindow::WaitFor(const std::function<bool()>& predicate,
                              std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        std::unique_lock<std::mutex> guard(lock_);
        if (changed_.wait_until(guard, std::min(deadline, std::chrono::steady_clock::now() +
                                                             std::chrono::milliseconds(5))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline)
            return predicate();
    }
    return true;
}
