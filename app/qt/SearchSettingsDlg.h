// SPDX-License-Identifier: GPL-3.0-or-later
// The search settings dialog, opened from the background's menu: the number of connections
// a search uses (同時接続数) and how it reaches the web (プロキシ: the environment's proxy
// variables, none, or a host:port given), shown as kept; OK keeps them, the connections
// for the searches started after and the proxy for every request from then on.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/settings/ProxySetting.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CSearchSettingsDlg : public QDialog {
    Q_OBJECT

public:
    using Report = std::function<void(const std::string& text)>;

    // report shows a message to the user.
    CSearchSettingsDlg(QWidget* parent, Report report);

    int ShownConnections() const;
    ProxySetting ShownProxy() const;

private:
    void AddProxyChoices(const ProxySetting& kept);
    // The host:port edit serves 指定する alone, whose OK wants a host:port in it.
    void FollowProxyChoice();
    void OnOK();

    QSpinBox* connections_ = nullptr;
    QRadioButton* proxyEnvironment_ = nullptr;
    QRadioButton* proxyNone_ = nullptr;
    QRadioButton* proxyGiven_ = nullptr;
    QLineEdit* proxyHostPort_ = nullptr;
    QPushButton* ok_ = nullptr;
    Report report_;
};
