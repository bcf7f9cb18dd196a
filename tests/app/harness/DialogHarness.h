// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window for QtTest cases: made in a fresh temporary working directory,
// with a settings directory of its own there in place of the user's, shown, with its
// message boxes recorded instead of shown.
#pragma once

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/TunehoundApp.h"
#include "app/qt/TunehoundDlg.h"
#include "support/TempDirectory.h"

// main() for a QtTest class over the application object the program itself uses.
#define TUNEHOUND_TEST_MAIN(TestClass)                  \
    int main(int argc, char** argv)                     \
    {                                                   \
        CTunehoundApp app(argc, argv);                  \
        TestClass test;                                 \
        return QTest::qExec(&test, argc, argv);         \
    }

class QMenu;

class DialogHarness {
public:
    // chdir into a fresh directory, prepare what it holds at start (or write the settings
    // file), then the dialog.
    explicit DialogHarness(const std::function<void()>& prepare = {});
    explicit DialogHarness(const QByteArray& settingsFile);
    ~DialogHarness();   // ends the dialog if the test has not

    CTunehoundDlg& Dialog() { return *dialog_; }
    QWidget* Control(int control) const;
    template <class Widget>
    Widget* ControlAs(int control) const { return qobject_cast<Widget*>(Control(control)); }

    QString Text(int control) const;          // as the widget shows it
    QStringList Lines(int control) const;     // the lines of a list box
    void Click(int control);
    void TypeUrl(const QString& text);
    void Select(int control, int row);        // as the user's click would
    QMenu* RightClickBackground();            // the menu it shows, once shown; null when none
    // A found entry as a search leaves it: the saved file, the list entry and its line.
    void AddFoundSong(const std::string& url, const std::string& title, const std::vector<unsigned char>& song);

    const std::vector<std::string>& Messages() const { return messages_; }
    QString Directory() const { return QString::fromStdString(directory_.Path()); }
    QString MidiLogPath() const;              // where the log MIDI backend writes
    QString SettingsFilePath() const;         // Tunehound.conf, whether it exists or not

private:
    DialogHarness(const QByteArray& settingsFile, const std::function<void()>& prepare);

    TempDirectory directory_;
    std::vector<std::string> messages_;
    std::unique_ptr<CTunehoundDlg> dialog_;
};
