// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: builds template 102, routes the buttons and the found list's selection
// to the engine's commands, sets the filter, the player's row and the media keys' service
// over the player, opens the dialogs of the background's menu, and ends the engine when
// the dialog ends.
#pragma once

#include <QDialog>
#include <map>
#include <memory>

#include "app/qt/QtWindow.h"

class QMenu;

class CTunehoundDlg : public QDialog {
    Q_OBJECT

public:
    CTunehoundDlg();
    ~CTunehoundDlg() override;

    QtWindow& Port();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateContextMenu();
    void RouteCommands();
    void CreatePlayerViews();
    QWidget* Control(int control) const;

    void OnInitDialog();
    void OnAbout();
    void OnSoundSettings();
    void OnSearchSettings();
    void OnOpenSaveFolder();
    void OnClearSearch();
    void OnStartStop();
    void OnAddUrl();
    void OnPlayStop();
    void OnSelchangeFoundList();
    void OnHelpButton();
    void OnOK();
    void OnDestroy();

    std::map<int, QWidget*> controls_;
    QMenu* contextMenu_ = nullptr;
    std::unique_ptr<QtWindow> window_;
    bool ended_ = false;
};
