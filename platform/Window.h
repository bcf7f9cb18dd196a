// SPDX-License-Identifier: GPL-3.0-or-later
// The port through which every thread writes to the main window. The Qt dialog, the
// console front end and the tests' recording fake implement it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Control numbers of the main window.
enum : int {
    IDOK = 1,
    IDC_START_SEARCH = 1000,
    IDC_PLAY = 1001,
    IDC_PAGE_TEXT = 1002,
    IDC_STATUS = 1003,
    IDC_FOUND_LIST = 1004,
    IDC_STOCK_LIST = 1005,
    IDC_STOCK_COUNT = 1006,
    IDC_URL_EDIT = 1007,
    IDC_ADD_URL = 1008,
    IDC_STATUS_LABEL = 1009,
    IDC_STOCK_LABEL = 1010,
    IDC_FOUND_LABEL = 1011,
    IDC_FOUND_COUNT = 1012,
    IDC_PLAY_STATUS = 1013,
    IDC_HELP_BUTTON = 1014,
    IDC_CHECK_URL = 1016,
    IDC_FILTER_LABEL = 1017,
    IDC_FILTER_EDIT = 1018,
    IDC_PREVIOUS = 1019,
    IDC_PAUSE = 1020,
    IDC_NEXT = 1021,
    IDC_POSITION = 1022,
    IDC_PLAY_TIME = 1023,
};

class Window {
public:
    virtual ~Window() = default;
    virtual void SetText(int control, const std::string& text) = 0;     // edits and counters
    virtual std::string GetText(int control) = 0;
    virtual void ResetList(int control) = 0;                             // empties a list box
    virtual void AddListLine(int control, const std::string& text) = 0;  // appends a line
    // Replaces every line of a list box as one change; by default an empty and an append
    // per line.
    virtual void ReplaceList(int control, std::vector<std::string> lines);
    // Whether a list box's lines are shown at all, so that a caller need not make lines no
    // one sees; true by default.
    virtual bool ShowsLines(int control);
    virtual int SelectedIndex(int control) = 0;                          // -1 when nothing is selected
    // The lines of a list box hidden from view (by a filter), in increasing order; none by
    // default.
    virtual std::vector<int> HiddenLines(int control);
    virtual bool IsChecked(int control) = 0;
    virtual void SetChecked(int control, bool checked) = 0;
    virtual void ShowMessage(const std::string& text) = 0;               // a modal box; returns once dismissed
    // A box the caller does not wait on; by default ShowMessage, for windows whose boxes
    // never wait.
    virtual void ShowMessageWithoutWaiting(const std::string& text);
    // A final status and the box that says how it came about: by default the status first,
    // so that it stands behind the box.
    virtual void ShowStatusAndMessage(const std::string& status, const std::string& text);
    virtual void Beep(int frequency, int milliseconds) = 0;

    // Holds the calling thread until done() is true, polling every pollMilliseconds.
    // A window that serves the workers' calls keeps serving them meanwhile, so a
    // worker blocked in one of the calls above can still reach the end it waits for.
    virtual void WaitUntil(const std::function<bool()>& done, int pollMilliseconds);
};

void SetWindow(Window* window);   // the process-wide window; with none set, writes go nowhere

// The process-wide window, or one that ignores every write when none is set.
Window& ActiveWindow();
