// SPDX-License-Identifier: GPL-3.0-or-later
// The search settings dialog, opened from the background's menu: the number of connections
// a search uses (同時接続数), shown as kept; OK keeps it for the searches started after.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QSpinBox;

class CSearchSettingsDlg : public QDialog {
    Q_OBJECT

public:
    using Report = std::function<void(const std::string& text)>;

    // report shows a message to the user.
    CSearchSettingsDlg(QWidget* parent, Report report);

    int ShownConnections() const;

private:
    void OnOK();

    QSpinBox* connections_ = nullptr;
    Report report_;
};
