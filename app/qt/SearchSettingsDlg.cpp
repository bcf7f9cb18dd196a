// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/SearchSettingsDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/qt/DialogUnits.h"
#include "app/settings/SearchSettingsFile.h"
#include "app/settings/SettingsFile.h"
#include "crawler/FetchAhead.h"

namespace {

constexpr int TemplateWidth = 180;
constexpr int TemplateHeight = 96;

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

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setGeometry(at(60, 76, 55, 14));
    connect(ok_, &QPushButton::clicked, this, &CSearchSettingsDlg::OnOK);
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    cancel->setGeometry(at(118, 76, 55, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AddProxyChoices(ReadProxySetting());
}

void CSearchSettingsDlg::AddProxyChoices(const ProxySetting& kept)
{
    const DialogBaseUnits units = BaseUnitsOf(font());
    auto at = [&](int x, int y, int width, int height) { return DialogUnitsToPixels(x, y, width, height, units); };
    auto* label = new QLabel(QString::fromUtf8("プロキシ:"), this);
    label->setGeometry(at(7, 28, 70, 8));
    auto choice = [&](const char* text, const char* name, int y, ProxyChoice value) {
        auto* button = new QRadioButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(at(14, y, 70, 10));
        button->setChecked(kept.choice == value);
        connect(button, &QRadioButton::toggled, this, &CSearchSettingsDlg::FollowProxyChoice);
        return button;
    };
    proxyEnvironment_ = choice("環境変数に従う", "proxyEnvironment", 38, ProxyChoice::Environment);
    proxyNone_ = choice("使わない", "proxyNone", 49, ProxyChoice::None);
    proxyGiven_ = choice("指定する", "proxyGiven", 60, ProxyChoice::Given);
    label->setBuddy(proxyEnvironment_);
    proxyHostPort_ = new QLineEdit(QString::fromStdString(kept.hostPort), this);
    proxyHostPort_->setObjectName(QStringLiteral("proxyHostPort"));
    proxyHostPort_->setPlaceholderText(QStringLiteral("host:port"));
    proxyHostPort_->setGeometry(at(80, 59, 93, 12));
    connect(proxyHostPort_, &QLineEdit::textChanged, this, &CSearchSettingsDlg::FollowProxyChoice);
    FollowProxyChoice();
}

void CSearchSettingsDlg::FollowProxyChoice()
{
    const bool given = proxyGiven_->isChecked();
    proxyHostPort_->setEnabled(given);
    ok_->setEnabled(!given || IsProxyHostPort(proxyHostPort_->text().trimmed().toStdString()));
}

ProxySetting CSearchSettingsDlg::ShownProxy() const
{
    if (proxyGiven_->isChecked())
        return {ProxyChoice::Given, proxyHostPort_->text().trimmed().toStdString()};
    return {proxyNone_->isChecked() ? ProxyChoice::None : ProxyChoice::Environment, ""};
}

int CSearchSettingsDlg::ShownConnections() const
{
    return connections_->value();
}

// The choices hold, kept or not: the connections from the next search on, the proxy from
// the next request.
void CSearchSettingsDlg::OnOK()
{
    SetSearchConnections(ShownConnections());
    ApplyProxySetting(ShownProxy());
    const bool connectionsKept = SaveConnectionsSetting(ShownConnections());
    if (!SaveProxySetting(ShownProxy()) || !connectionsKept)
        report_("設定をファイル「" + SettingsFilePath() +
                "」に保存できませんでした。この実行のあいだは、選んだ設定で探索します。");
    accept();
}
