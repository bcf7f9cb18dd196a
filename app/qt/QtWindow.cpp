// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/QtWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <iterator>

#include "app/qt/DisplayText.h"

const char* const ControlIdProperty = "controlId";

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

std::string WidgetText(QWidget* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return ToUtf8(line->text());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return ToUtf8(edit->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return ToUtf8(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return ToUtf8(label->text());
    return std::string();
}

bool IsTypedInto(QWidget* widget)
{
    auto* line = qobject_cast<QLineEdit*>(widget);
    return line && !line->isReadOnly();
}

}  // namespace

QtWindow::QtWindow(QWidget* dialog) : dialog_(dialog)
{
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const QVariant id = child->property(ControlIdProperty);
        if (id.isValid())
            controls_[id.toInt()] = child;
    }
    showTimer_.setSingleShot(true);
    lastShown_.start();
    QObject::connect(&showTimer_, &QTimer::timeout, &showTimer_, [this] { ShowPending(); });
}

bool QtWindow::OnDialogThread() const
{
    return QThread::currentThread() == dialog_->thread();
}

// What a call reads or shows must come after every write made before it.
void QtWindow::Serve(const std::function<void()>& call)
{
    auto shownFirst = [&] {
        ShowPending();
        call();
    };
    if (OnDialogThread())
        shownFirst();
    else
        QMetaObject::invokeMethod(dialog_, shownFirst, Qt::BlockingQueuedConnection);
}

QWidget* QtWindow::Control(int control) const
{
    auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second;
}

// The first write after a quiet spell is shown at once, later ones at most once every
// ShowMilliseconds. The request goes to the port's own timer, so one still queued when
// the port is destroyed is dropped with it.
void QtWindow::ShowSoon()
{
    if (OnDialogThread()) {
        ShowPending();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        if (showScheduled_)
            return;
        showScheduled_ = true;
    }
    QMetaObject::invokeMethod(
        &showTimer_,
        [this] {
            const qint64 wait = ShowMilliseconds - lastShown_.elapsed();
            if (!showTimer_.isActive())
                showTimer_.start(wait > 0 ? static_cast<int>(wait) : 0);
        },
        Qt::QueuedConnection);
}

void QtWindow::ShowPending()
{
    Pending shown;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        std::swap(shown, pending_);
        showScheduled_ = false;
    }
    for (const auto& [control, text] : shown.texts)
        ShowText(control, text);
    for (const auto& [control, change] : shown.lists)
        ShowListChange(control, change);
    lastShown_.start();
}

void QtWindow::ShowText(int control, const Written& text)
{
    QWidget* widget = Control(control);
    texts_[control] = text.bytes;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        QString shown = DecodeForDisplay(text.bytes, text.charset);
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        edit->setPlainText(shown);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(FromUtf8(text.bytes));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(FromUtf8(text.bytes));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(FromUtf8(text.bytes));
    }
}

// Emptying a list is the program's change, not a new selection by the user.
void QtWindow::ShowListChange(int control, const ListChange& change)
{
    auto* list = qobject_cast<QListWidget*>(Control(control));
    if (change.emptied) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    QStringList lines;
    for (const WrittenLines& run : change.runs)
        for (const std::string& line : run.lines)
            lines << DecodeForDisplay(line, run.charset);
    list->addItems(lines);
}

// The charset is found on the writing thread, so titles written after a page are decoded
// as that page even when a later page is shown by the time they are.
void QtWindow::SetText(int control, const std::string& text)
{
    QWidget* widget = Control(control);
    if (!widget)
        return;
    const bool page = qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    Written written{text, page ? JapaneseCharsetOf(text) : QByteArray()};
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        if (page)
            writtenCharset_ = written.charset;
        pending_.texts[control] = std::move(written);
    }
    ShowSoon();
}

std::string QtWindow::GetText(int control)
{
    std::string text;
    Serve([&] {
        QWidget* widget = Control(control);
        auto stored = texts_.find(control);
        if (IsTypedInto(widget) || stored == texts_.end())
            text = WidgetText(widget);
        else
            text = stored->second;
    });
    return text;
}

void QtWindow::ChangeList(int control, bool emptied, std::vector<std::string> lines)
{
    if (!qobject_cast<QListWidget*>(Control(control)))
        return;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        ListChange& change = pending_.lists[control];
        if (emptied) {
            change.emptied = true;
            change.runs.clear();
        }
        if (change.runs.empty() || change.runs.back().charset != writtenCharset_)
            change.runs.push_back({{}, writtenCharset_});
        std::vector<std::string>& run = change.runs.back().lines;
        if (run.empty())
            run = std::move(lines);
        else
            run.insert(run.end(), std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
    }
    ShowSoon();
}

void QtWindow::ResetList(int control)
{
    ChangeList(control, true, {});
}

void QtWindow::AddListLine(int control, const std::string& text)
{
    ChangeList(control, false, {text});
}

void QtWindow::ReplaceList(int control, std::vector<std::string> lines)
{
    ChangeList(control, true, std::move(lines));
}

int QtWindow::SelectedIndex(int control)
{
    int index = -1;
    Serve([&] {
        auto* list = qobject_cast<QListWidget*>(Control(control));
        const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
        if (!selected.isEmpty())
            index = list->row(selected.first());
    });
    return index;
}

std::vector<int> QtWindow::HiddenLines(int control)
{
    std::vector<int> hidden;
    Serve([&] {
        if (auto* list = qobject_cast<QListWidget*>(Control(control)))
            for (int row = 0; row < list->count(); ++row)
                if (list->isRowHidden(row))
                    hidden.push_back(row);
    });
    return hidden;
}

bool QtWindow::IsChecked(int control)
{
    bool checked = false;
    Serve([&] {
        if (auto* box = qobject_cast<QCheckBox*>(Control(control)))
            checked = box->isChecked();
    });
    return checked;
}

void QtWindow::SetChecked(int control, bool checked)
{
    Serve([&] {
        if (auto* box = qobject_cast<QCheckBox*>(Control(control)))
            box->setChecked(checked);
    });
}

void QtWindow::ShowMessage(const std::string& text)
{
    Serve([&] {
        if (messageHook_) {
            const MessageHook hook = messageHook_;
            hook(text);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tunehound"), FromUtf8(text),
                        QMessageBox::Ok, dialog_->isVisible() ? dialog_ : nullptr);
        box.setTextFormat(Qt::PlainText);
        // System-modal: the whole program waits, and the box stays above other windows.
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // A box raised during a wait is for clicking: it gets the arrow, not the wait cursor.
        const bool waiting = IsWaiting();
        if (waiting)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.exec();
        if (waiting)
            QApplication::restoreOverrideCursor();
    });
}

void QtWindow::ShowMessageWithoutWaiting(const std::string& text)
{
    auto show = [this, text] {
        ShowPending();
        if (messageHook_) {
            const MessageHook hook = messageHook_;
            hook(text);
            return;
        }
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Tunehound"), FromUtf8(text),
                                    QMessageBox::Ok, dialog_->isVisible() ? dialog_ : nullptr);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    };
    if (OnDialogThread())
        show();
    else
        QMetaObject::invokeMethod(dialog_, show, Qt::QueuedConnection);
}

// The beep comes from the timer's thread, which must not wait on the window: it is
// posted and the caller goes on at once.
void QtWindow::Beep(int, int)
{
    QMetaObject::invokeMethod(dialog_, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void QtWindow::WaitUntil(const std::function<bool()>& done, int pollMilliseconds)
{
    if (!OnDialogThread()) {
        Window::WaitUntil(done, pollMilliseconds);
        return;
    }
    // The poll timer wakes the loop at least every pollMilliseconds; a worker's call wakes
    // it sooner. processEvents, unlike a nested event loop, still runs once the
    // application has been told to quit.
    ++waitDepth_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer poll;
    poll.start(pollMilliseconds);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    ShowPending();
    QApplication::restoreOverrideCursor();
    --waitDepth_;
}

bool QtWindow::IsWaiting() const
{
    return waitDepth_ > 0;
}

void QtWindow::SetMessageHook(MessageHook hook)
{
    messageHook_ = std::move(hook);
}
