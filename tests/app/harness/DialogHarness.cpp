#include "harness/DialogHarness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

DialogHarness::DialogHarness(const std::function<void()>& prepare)
{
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
