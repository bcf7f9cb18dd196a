// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/TunehoundDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "app/qt/AboutDlg.h"
#include "app/qt/DialogUnits.h"
#include "app/qt/FoundListFilter.h"
#include "app/qt/HelpPage.h"
#include "app/qt/MainTemplate.h"
#include "app/qt/MprisService.h"
#include "app/qt/NowPlayingWatch.h"
#include "app/qt/PlayerControls.h"
#include "app/qt/SaveFolder.h"
#include "app/qt/SearchSettingsDlg.h"
#include "app/qt/SoundSettingsDlg.h"
#include "app/settings/SearchSettingsFile.h"
#include "app/settings/SoundSettingsFile.h"
#include "crawler/FetchAhead.h"
#include "crawler/SearchFile.h"
#include "platform/AlsaSequencerPorts.h"

namespace {

const char soundSettingsItemText[] = "演奏の設定…";
const char searchSettingsItemText[] = "探索の設定…";
const char aboutItemText[] = "Tunehound のﾊﾞｰｼﾞｮﾝ情報(&A)...";
const char clearSearchItemText[] = "探索リストを空にする";
const char openFolderItemText[] = "保存先を開く";

// The filter takes Return for itself, as the page text does: typing it is no quitting.
class FilterEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// The page text takes Return for itself, so that it does not press the default button.
class PageTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
        else
            QPlainTextEdit::keyPressEvent(event);
    }
};

QWidget* CreateWidget(ControlKind kind, QWidget* parent)
{
    switch (kind) {
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(parent);
        button->setDefault(true);
        return button;
    }
    case ControlKind::Button:
        return new QPushButton(parent);
    case ControlKind::PageText: {
        auto* edit = new PageTextEdit(parent);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return edit;
    }
    case ControlKind::ReadOnlyLine: {
        auto* line = new QLineEdit(parent);
        line->setReadOnly(true);
        return line;
    }
    case ControlKind::UrlEdit:
        return new QLineEdit(parent);
    case ControlKind::FoundList: {
        auto* list = new QListWidget(parent);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return list;
    }
    case ControlKind::StockList:
        return new QListWidget(parent);
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::FilterEdit: {
        auto* edit = new FilterEdit(parent);
        edit->setClearButtonEnabled(true);
        return edit;
    }
    case ControlKind::Slider:
        return new QSlider(Qt::Horizontal, parent);
    case ControlKind::TimeText: {
        auto* text = new QLabel(parent);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        return text;
    }
    }
    return nullptr;
}

}  // namespace

CTunehoundDlg::CTunehoundDlg()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    setFont(font);
    CreateControls();
    CreateContextMenu();
    RouteCommands();
    CreatePlayerViews();
    connect(this, &QDialog::finished, this, &CTunehoundDlg::OnDestroy);
    OnInitDialog();
}

// A dialog destroyed without ending (never shown, or its owner going first) still ends
// the workers before the lists they use are released.
CTunehoundDlg::~CTunehoundDlg()
{
    OnDestroy();
}

QtWindow& CTunehoundDlg::Port()
{
    return *window_;
}

void CTunehoundDlg::CreateControls()
{
    const DialogBaseUnits units = BaseUnitsOf(font());
    setFixedSize(DialogUnitsToPixels(0, 0, MainTemplateWidth, MainTemplateHeight, units).size());
    QWidget* previous = nullptr;
    for (int i = 0; i < MainTemplateCount; ++i) {
        const ControlTemplate& control = MainTemplate[i];
        QWidget* widget = CreateWidget(control.kind, this);
        widget->setProperty(ControlIdProperty, control.id);
        widget->setGeometry(
            DialogUnitsToPixels(control.x, control.y, control.width, control.height, units));
        if (control.accessibleName)
            widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
        controls_[control.id] = widget;
        if (control.kind == ControlKind::Label || control.kind == ControlKind::TimeText)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

// The desktop owns the window menu, so the about item goes in the background's own menu,
// after the playback and search settings, the save folder and the item that empties the
// search lists.
void CTunehoundDlg::CreateContextMenu()
{
    contextMenu_ = new QMenu(this);
    contextMenu_->setSeparatorsCollapsible(false);
    connect(contextMenu_->addAction(QString::fromUtf8(soundSettingsItemText)), &QAction::triggered, this,
            &CTunehoundDlg::OnSoundSettings);
    connect(contextMenu_->addAction(QString::fromUtf8(searchSettingsItemText)), &QAction::triggered, this,
            &CTunehoundDlg::OnSearchSettings);
    connect(contextMenu_->addAction(QString::fromUtf8(openFolderItemText)), &QAction::triggered, this,
            &CTunehoundDlg::OnOpenSaveFolder);
    connect(contextMenu_->addAction(QString::fromUtf8(clearSearchItemText)), &QAction::triggered,
            this, &CTunehoundDlg::OnClearSearch);
    contextMenu_->addSeparator();
    connect(contextMenu_->addAction(QString::fromUtf8(aboutItemText)), &QAction::triggered, this,
            &CTunehoundDlg::OnAbout);
}

void CTunehoundDlg::RouteCommands()
{
    auto routeClick = [this](int control, void (CTunehoundDlg::*handler)()) {
        connect(qobject_cast<QPushButton*>(Control(control)), &QPushButton::clicked, this, handler);
    };
    routeClick(IDC_START_SEARCH, &CTunehoundDlg::OnStartStop);
    routeClick(IDC_ADD_URL, &CTunehoundDlg::OnAddUrl);
    routeClick(IDC_PLAY, &CTunehoundDlg::OnPlayStop);
    routeClick(IDC_HELP_BUTTON, &CTunehoundDlg::OnHelpButton);
    routeClick(IDOK, &CTunehoundDlg::OnOK);
    connect(qobject_cast<QListWidget*>(Control(IDC_FOUND_LIST)), &QListWidget::itemSelectionChanged,
            this, &CTunehoundDlg::OnSelchangeFoundList);
}

// The filter, the player's row and the media keys, each over what the player shows.
void CTunehoundDlg::CreatePlayerViews()
{
    auto* found = qobject_cast<QListWidget*>(Control(IDC_FOUND_LIST));
    new FoundListFilter(qobject_cast<QLineEdit*>(Control(IDC_FILTER_EDIT)), found);
    auto* watch = new NowPlayingWatch(this);
    const PlayerRow row{qobject_cast<QPushButton*>(Control(IDC_PREVIOUS)), qobject_cast<QPushButton*>(Control(IDC_PAUSE)),
                        qobject_cast<QPushButton*>(Control(IDC_NEXT)), qobject_cast<QSlider*>(Control(IDC_POSITION)),
                        qobject_cast<QLabel*>(Control(IDC_PLAY_TIME))};
    auto* controls = new PlayerControls(row, found, this);
    connect(watch, &NowPlayingWatch::Looked, controls, &PlayerControls::Show);
    auto* mpris = new MprisService(this, [found](int index) {
        QListWidgetItem* item = found->item(index);
        return item ? item->text() : QString();
    });
    connect(watch, &NowPlayingWatch::Looked, mpris, &MprisService::Show);
}

QWidget* CTunehoundDlg::Control(int control) const
{
    auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second;
}

void CTunehoundDlg::OnInitDialog()
{
    setWindowIcon(QIcon(QStringLiteral(":/tunehound.svg")));
    window_ = std::make_unique<QtWindow>(this);
    SetWindow(window_.get());
    LoadKeptSoundSettings();
    SetSearchConnections(ReadConnectionsSetting());
    ApplyProxySetting(ReadProxySetting());
    for (int i = 0; i < MainTemplateCount; ++i)
        if (MainTemplate[i].startUpText)
            window_->SetText(MainTemplate[i].id, MainTemplate[i].startUpText);
    StartUpProgram();
    setWindowTitle(MainWindowTitle());
    RestoreCollection();
    RestoreSearch();
    window_->SetText(IDC_URL_EDIT, "http://");
    window_->SetChecked(IDC_CHECK_URL, true);
}

void CTunehoundDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* under = childAt(event->pos());
    if (under && !qobject_cast<QLabel*>(under)) {
        event->ignore();
        return;
    }
    contextMenu_->popup(event->globalPos());
}

// A close asked for while a stop is being waited for is user input too, and waits.
void CTunehoundDlg::closeEvent(QCloseEvent* event)
{
    if (window_ && window_->IsWaiting()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CTunehoundDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// The sequencer's ports are listed as the dialog opens, so a synthesizer started since
// shows up.
void CTunehoundDlg::OnSoundSettings()
{
    AlsaSequencerPorts ports;
    CSoundSettingsDlg settings(this, ports, [this](const std::string& text) { window_->ShowMessage(text); });
    settings.exec();
}

void CTunehoundDlg::OnSearchSettings()
{
    CSearchSettingsDlg settings(this, [this](const std::string& text) { window_->ShowMessage(text); });
    settings.exec();
}

void CTunehoundDlg::OnOpenSaveFolder()
{
    OpenSaveFolder(this, [this](const std::string& text) { window_->ShowMessage(text); });
}

void CTunehoundDlg::OnClearSearch()
{
    ClearSearchLists();
}

void CTunehoundDlg::OnStartStop()
{
    StartStopSearch();
}

void CTunehoundDlg::OnAddUrl()
{
    AddUrlFromEdit();
}

void CTunehoundDlg::OnPlayStop()
{
    PlayOrStopPlayback();
}

void CTunehoundDlg::OnSelchangeFoundList()
{
    FoundSelectionChanged();
}

void CTunehoundDlg::OnHelpButton()
{
    OpenHelpPage(this, [this](const std::string& text) { window_->ShowMessage(text); });
}

void CTunehoundDlg::OnOK()
{
    if (!QuitRefused())
        accept();
}

// Every way the dialog ends comes here: the workers and the timer end, served by the
// window meanwhile, before the lists they use are released.
void CTunehoundDlg::OnDestroy()
{
    if (ended_)
        return;
    ended_ = true;
    EndWorkers();
    ShutdownCleanup();
    SetWindow(nullptr);
}
