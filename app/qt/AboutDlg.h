// SPDX-License-Identifier: GPL-3.0-or-later
// The about box, template 100: the icon, the version text and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent);
};
