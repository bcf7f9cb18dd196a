// SPDX-License-Identifier: GPL-3.0-or-later
// The window port over the Qt dialog's controls. A write from a worker thread does not
// wait: it becomes the pending state of its control, and the dialog's thread shows all
// that is pending together, at most once every ShowMilliseconds, so a burst of writes
// costs one redraw and a page text overwritten meanwhile is never decoded. Reads,
// SetChecked and message boxes run on the dialog's thread once every earlier write is
// shown; from a worker they block until that thread has served them. Writes made on the
// dialog's thread show at once. Only the beep and the boxes that do not wait are posted
// without waiting.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Window.h"

class QWidget;

// The property that names the control number of each widget of the dialog.
extern const char* const ControlIdProperty;

class QtWindow final : public Window {
public:
    // Takes the dialog's controls by their ControlIdProperty; the dialog outlives the port.
    // Made on the dialog's thread.
    explicit QtWindow(QWidget* dialog);

    // The shortest spell between two showings of the workers' writes, and so the longest
    // a write waits for its showing once the dialog's thread is free.
    static constexpr int ShowMilliseconds = 40;

    void SetText(int control, const std::string& text) override;
    std::string GetText(int control) override;
    void ResetList(int control) override;
    void AddListLine(int control, const std::string& text) override;
    void ReplaceList(int control, std::vector<std::string> lines) override;
    int SelectedIndex(int control) override;
    std::vector<int> HiddenLines(int control) override;
    bool IsChecked(int control) override;
    void SetChecked(int control, bool checked) override;
    void ShowMessage(const std::string& text) override;
    // A box of its own that leaves the dialog and the caller free, shown once every
    // earlier write is; from a worker it is posted and the worker goes on at once.
    void ShowMessageWithoutWaiting(const std::string& text) override;
    void Beep(int frequency, int milliseconds) override;

    // On the dialog's thread: shows the wait cursor and serves every event but user input
    // until done() holds, then shows what the workers wrote. From another thread: the
    // port's plain polling wait.
    void WaitUntil(const std::function<bool()>& done, int pollMilliseconds) override;
    bool IsWaiting() const;   // inside WaitUntil on the dialog's thread

    // Replaces the message boxes: hook receives each text on the dialog's thread, and the
    // ShowMessage that raised it returns when the hook does. An empty hook restores the boxes.
    using MessageHook = std::function<void(const std::string&)>;
    void SetMessageHook(MessageHook hook);

private:
    // A text as written; the page text with the charset it declares.
    struct Written {
        std::string bytes;
        QByteArray charset;
    };
    // List lines as written, with the charset of the page text written last before them.
    struct WrittenLines {
        std::vector<std::string> lines;
        QByteArray charset;
    };
    struct ListChange {
        bool emptied = false;             // the lines replace the list's, else they are appended
        std::vector<WrittenLines> runs;   // in order; a new run where the charset changes
    };
    struct Pending {
        std::map<int, Written> texts;   // the latest text of each control
        std::map<int, ListChange> lists;
    };

    bool OnDialogThread() const;
    void Serve(const std::function<void()>& call);
    QWidget* Control(int control) const;
    void ChangeList(int control, bool emptied, std::vector<std::string> lines);
    void ShowSoon();
    void ShowPending();
    void ShowText(int control, const Written& text);
    void ShowListChange(int control, const ListChange& change);

    QWidget* dialog_;
    std::map<int, QWidget*> controls_;   // fixed once made: read from every thread

    std::mutex pendingLock_;             // guards the three members below
    Pending pending_;
    QByteArray writtenCharset_;          // declared by the page text written last
    bool showScheduled_ = false;         // a ShowPending will come for what is pending
    QTimer showTimer_;
    QElapsedTimer lastShown_;            // since the last ShowPending

    std::map<int, std::string> texts_;   // the bytes last shown, for reading back unchanged
    MessageHook messageHook_;
    int waitDepth_ = 0;
};
