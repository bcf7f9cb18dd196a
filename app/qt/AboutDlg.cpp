// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/AboutDlg.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/qt/DialogUnits.h"

namespace {

constexpr int AboutTemplateWidth = 235;
constexpr int AboutTemplateHeight = 55;
constexpr int IconPixels = 32;

// The template's font is a Windows one; the IPA P Gothic font stands in for it here.
QFont AboutFont()
{
    const QString family = QString::fromUtf8("ＭＳ Ｐゴシック");
    QFont::insertSubstitutions(family, {QStringLiteral("IPAPGothic"), QString::fromUtf8("IPA Pゴシック")});
    return QFont(family, 9);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setFont(AboutFont());
    setWindowTitle(QString::fromUtf8("Tunehoundのﾊﾞｰｼﾞｮﾝ情報"));
    const QIcon icon(QStringLiteral(":/tunehound.svg"));
    setWindowIcon(icon);
    const DialogBaseUnits units = BaseUnitsOf(font());
    setFixedSize(DialogUnitsToPixels(0, 0, AboutTemplateWidth, AboutTemplateHeight, units).size());

    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(IconPixels, IconPixels));
    picture->setGeometry(QRect(DialogUnitsToPixels(11, 17, 0, 0, units).topLeft(),
                               QSize(IconPixels, IconPixels)));

    auto* version = new QLabel(QStringLiteral("Tunehound Version " TUNEHOUND_VERSION), this);
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(DialogUnitsToPixels(40, 10, 119, 8, units));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(DialogUnitsToPixels(178, 7, 50, 14, units));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
