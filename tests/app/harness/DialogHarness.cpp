// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/DialogHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "support/TempDirectory.h"

DialogHarness::DialogHarness(const std::function<void()>& prepare) : DialogHarness(QByteArray(), prepare) {}

DialogHarness::DialogHarness(const QByteArray& settingsFile) : DialogHarness(settingsFile, {}) {}

DialogHarness::DialogHarness(const QByteArray& settingsFile, const std::function<void()>& prepare)
{
    // Not XDG_CONFIG_HOME: Qt keeps the directory it found first for the whole process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Directory() + QStringLiteral("/config"));
    if (!settingsFile.isEmpty()) {
        QDir().mkpath(QFileInfo(SettingsFilePath()).path());
        QFile file(SettingsFilePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(settingsFile) != settingsFile.size())
            qWarning("DialogHarness: the settings file was not written");
    }
    if (prepare)
        prepare();
    qputenv("TUNEHOUND_MIDI_OUT", ("log:" + MidiLogPath()).toUtf8());
    dialog_ = std::make_unique<CTunehoundDlg>();
    dialog_->Port().SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    dialog_->show();
    if (!QTest::qWaitForWindowExposed(dialog_.get()))
        qWarning("DialogHarness: the window was not exposed");
}

DialogHarness::~DialogHarness()
{
    dialog_.reset();
}

QString DialogHarness::MidiLogPath() const
{
    return QString::fromStdString(directory_.File("midi-out.log"));
}

QString DialogHarness::SettingsFilePath() const
{
    return Directory() + QStringLiteral("/config/Tunehound/Tunehound.conf");
}

QWidget* DialogHarness::Control(int control) const
{
    for (QWidget* child : dialog_->findChildren<QWidget*>())
        if (child->property(ControlIdProperty).toInt() == control)
            return child;
    return nullptr;
}

QString DialogHarness::Text(int control) const
{
    QWidget* widget = Control(control);
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return QString();
}

QStringList DialogHarness::Lines(int control) const
{
    QStringList lines;
    if (auto* list = ControlAs<QListWidget>(control))
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
    return lines;
}

void DialogHarness::Click(int control)
{
    QTest::mouseClick(Control(control), Qt::LeftButton);
}

void DialogHarness::TypeUrl(const QString& text)
{
    auto* edit = ControlAs<QLineEdit>(IDC_URL_EDIT);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void DialogHarness::Select(int control, int row)
{
    auto* list = ControlAs<QListWidget>(control);
    const QRect item = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
}

void DialogHarness::AddFoundSong(const std::string& url, const std::string& title,
                                 const std::vector<unsigned char>& song)
{
    char name[PathBufferSize];
    SavedFileName(FoundCount.load(), url.c_str(), name);
    WriteFileBytes(Directory().toStdString() + "/" + name, song);
    AddFound(FoundCount.load(), url.c_str(), title.c_str());
    dialog_->Port().AddListLine(IDC_FOUND_LIST, title);
}

QMenu* DialogHarness::RightClickBackground()
{
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2), dialog_->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(dialog_.get(), &rightClick);
    QMenu* menu = dialog_->findChild<QMenu*>();
    return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}
