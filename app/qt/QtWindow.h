// The window port over the Qt dialog's controls. Every call runs on the dialog's thread:
// a call from a worker thread blocks until that thread has served it, so a write has
// taken effect when it returns and a message box holds its caller until dismissed.
// Only the beep is posted without waiting.
#pragma once

#include <QByteArray>
#include <functional>
#include <map>
#include <string>

#include "platform/Window.h"

class QWidget;

// The property that names the control number of each widget of the dialog.
extern const char* const ControlIdProperty;

class QtWindow final : public Window {
public:
    // Takes the dialog's controls by their ControlIdProperty; the dialog outlives the port.
    explicit QtWindow(QWidget* dialog);

    void SetText(int control, const std::string& text) override;
    std::string GetText(int control) override;
    void ResetList(int control) override;
    void AddListLine(int control, const std::string& text) override;
    int SelectedIndex(int control) override;
    bool IsChecked(int control) override;
    void SetChecked(int control, bool checked) override;
    void ShowMessage(const std::string& text) override;
    void Beep(int frequency, int milliseconds) override;

    // On the dialog's thread: shows the wait cursor and serves every event but user input
    // until done() holds. From another thread: the port's plain polling wait.
    void WaitUntil(const std::function<bool()>& done, int pollMilliseconds) override;
    bool IsWaiting() const;   // inside WaitUntil on the dialog's thread

    // Replaces the message boxes: hook receives each text on the dialog's thread, and the
    // ShowMessage that raised it returns when the hook does. An empty hook restores the boxes.
    using MessageHook = std::function<void(const std::string&)>;
    void SetMessageHook(MessageHook hook);

private:
    bool OnDialogThread() const;
    void Serve(const std::function<void()>& call);
    QWidget* Control(int control) const;
    void ShowText(int control, const std::string& text);

    QWidget* dialog_;
    std::map<int, QWidget*> controls_;
    std::map<int, std::string> texts_;   // the bytes last set, for reading back unchanged
    QByteArray pageCharset_;             // declared by the page text last shown
    MessageHook messageHook_;
    int waitDepth_ = 0;
};
