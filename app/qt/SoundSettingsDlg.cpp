// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/SoundSettingsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/SoundChoices.h"
#include "app/qt/DialogUnits.h"
#include "app/settings/SettingsFile.h"
#include "app/settings/SoundSettingsFile.h"
#include "platform/FluidSynthOutput.h"

namespace {

constexpr int TemplateWidth = 280;
constexpr int TemplateHeight = 142;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void FillChoices(QComboBox* box, const Choices& offered)
{
    for (const Choice& choice : offered.choices)
        box->addItem(FromUtf8(choice.label), FromUtf8(choice.setting));
    box->setCurrentIndex(offered.selected);
}

QLabel* AddLabel(QWidget* dialog, const std::string& text, const QRect& geometry)
{
    auto* label = new QLabel(FromUtf8(text), dialog);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

// A note shows only when there is something to say.
QLabel* AddNote(QWidget* dialog, const char* name, const std::string& text, const QRect& geometry)
{
    QLabel* note = AddLabel(dialog, text, geometry);
    note->setObjectName(QString::fromLatin1(name));
    note->setWordWrap(true);
    note->setVisible(!text.empty());
    return note;
}

QString PercentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

}  // namespace

// The window's own font, which a dialog does not take from its parent by itself.
CSoundSettingsDlg::CSoundSettingsDlg(QWidget* parent, SequencerPorts& ports, Report report)
    : QDialog(parent), report_(std::move(report))
{
    setFont(parent->font());
    setWindowTitle(QString::fromUtf8("演奏の設定"));
    setModal(true);
    const DialogBaseUnits units = BaseUnitsOf(font());
    setFixedSize(DialogUnitsToPixels(0, 0, TemplateWidth, TemplateHeight, units).size());
    CreateControls(ports, KeptSoundSettings());
}

void CSoundSettingsDlg::CreateControls(SequencerPorts& ports, const SoundSettings& kept)
{
    const DialogBaseUnits units = BaseUnitsOf(font());
    auto at = [&](int x, int y, int width, int height) { return DialogUnitsToPixels(x, y, width, height, units); };

    AddLabel(this, "出力", at(7, 9, 70, 8));
    output_ = new QComboBox(this);
    output_->setObjectName(QStringLiteral("output"));
    output_->setGeometry(at(80, 7, 193, 14));
    const Choices outputs = ListOutputChoices(ports, kept.output);
    FillChoices(output_, outputs);
    AddNote(this, "portNote", outputs.note, at(80, 24, 193, 16));

    AddLabel(this, "SoundFont", at(7, 46, 70, 8));
    soundFont_ = new QLineEdit(this);
    soundFont_->setObjectName(QStringLiteral("soundFont"));
    soundFont_->setReadOnly(true);
    soundFont_->setGeometry(at(80, 44, 140, 14));
    soundFont_->setText(QFile::decodeName(kept.soundFont.empty() ? DefaultSoundFont : kept.soundFont.c_str()));
    auto* browse = new QPushButton(QString::fromUtf8("参照…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setGeometry(at(223, 44, 50, 14));
    connect(browse, &QPushButton::clicked, this, &CSoundSettingsDlg::OnBrowse);

    AddLabel(this, "オーディオドライバ", at(7, 65, 70, 8));
    audioDriver_ = new QComboBox(this);
    audioDriver_->setObjectName(QStringLiteral("audioDriver"));
    audioDriver_->setGeometry(at(80, 63, 193, 14));
    FillChoices(audioDriver_, ListAudioDriverChoices(kept.audioDriver));

    AddLabel(this, "音量", at(7, 84, 70, 8));
    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName(QStringLiteral("volume"));
    volume_->setGeometry(at(80, 82, 160, 14));
    volume_->setRange(LeastVolume, MostVolume);
    volume_->setSingleStep(5);
    volume_->setPageStep(25);
    volume_->setValue(VolumePercent(kept.gain));
    volumeText_ = AddLabel(this, PercentText(volume_->value()).toStdString(), at(243, 84, 30, 8));
    volumeText_->setObjectName(QStringLiteral("volumeText"));
    volumeText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(volume_, &QSlider::valueChanged, volumeText_,
            [this](int percent) { volumeText_->setText(PercentText(percent)); });

    AddNote(this, "environmentNote", EnvironmentNote(), at(7, 102, 266, 16));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(at(160, 122, 55, 14));
    connect(ok, &QPushButton::clicked, this, &CSoundSettingsDlg::OnOK);
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    cancel->setGeometry(at(218, 122, 55, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SoundSettings CSoundSettingsDlg::Shown() const
{
    SoundSettings shown;
    shown.output = output_->currentData().toString().toStdString();
    shown.soundFont = QFile::encodeName(soundFont_->text()).toStdString();
    shown.audioDriver = audioDriver_->currentData().toString().toStdString();
    shown.gain = VolumeGain(volume_->value());
    return shown;
}

// A SoundFont is tried before it is taken: one that would not load keeps the earlier.
void CSoundSettingsDlg::OnBrowse()
{
    QFileDialog chooser(this, QString::fromUtf8("SoundFont を選ぶ"), QFileInfo(soundFont_->text()).path(),
                        QStringLiteral("SoundFont (*.sf2 *.sf3)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString path = chooser.selectedFiles().first();
    std::string reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loads = SoundFontLoads(QFile::encodeName(path).toStdString(), &reason);
    QApplication::restoreOverrideCursor();
    if (!loads) {
        report_("SoundFont「" + path.toStdString() + "」を読み込めません：" + reason + "。\n" +
                "SoundFont は前のままです。");
        return;
    }
    soundFont_->setText(path);
}

void CSoundSettingsDlg::OnOK()
{
    if (!ChangeSoundSettings(Shown()))
        report_("設定をファイル「" + SettingsFilePath() + "」に保存できませんでした。" +
                "この実行のあいだは、選んだ設定で演奏します。");
    accept();
}
