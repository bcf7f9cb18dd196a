// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/SearchSettingsDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/qt/DialogUnits.h"
#include "app/settings/SearchSettingsFile.h"
#include "app/settings/SettingsFile.h"
#include "crawler/FetchAhead.h"

namespace {

constexpr int TemplateWidth = 180;
constexpr int TemplateHeight = 50;

}  // namespace

// The window's own font, which a dialog does not take from its parent by itself.
CSearchSettingsDlg::CSearchSettingsDlg(QWidget* parent, Report report) : QDialog(parent), report_(std::move(report))
{
    setFont(parent->font());
    setWindowTitle(QString::fromUtf8("探索の設定"));
    setModal(true);
    const DialogBaseUnits units = BaseUnitsOf(font());
    auto at = [&](int x, int y, int width, int height) { return DialogUnitsToPixels(x, y, width, height, units); };
    setFixedSize(at(0, 0, TemplateWidth, TemplateHeight).size());

    auto* label = new QLabel(QString::fromUtf8("同時接続数"), this);
    label->setGeometry(at(7, 9, 70, 8));
    connections_ = new QSpinBox(this);
    connections_->setObjectName(QStringLiteral("connections"));
    connections_->setGeometry(at(80, 7, 50, 14));
    connections_->setRange(FewestConnections, MostConnections);
    connections_->setValue(ReadConnectionsSetting());
    label->setBuddy(connections_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(at(60, 30, 55, 14));
    connect(ok, &QPushButton::clicked, this, &CSearchSettingsDlg::OnOK);
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    cancel->setGeometry(at(118, 30, 55, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CSearchSettingsDlg::ShownConnections() const
{
    return connections_->value();
}

// The choice holds from the next search on, kept or not.
void CSearchSettingsDlg::OnOK()
{
    SetSearchConnections(ShownConnections());
    if (!SaveConnectionsSetting(ShownConnections()))
        report_("設定をファイル「" + SettingsFilePath() +
                "」に保存できませんでした。この実行のあいだは、選んだ設定で探索します。");
    accept();
}
