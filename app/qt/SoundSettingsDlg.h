// SPDX-License-Identifier: GPL-3.0-or-later
// The playback settings dialog, opened from the background's menu: the output, the
// SoundFont, the audio driver and the volume, shown as kept; OK keeps what it shows.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/SequencerPorts.h"
#include "platform/SoundSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class CSoundSettingsDlg : public QDialog {
    Q_OBJECT

public:
    using Report = std::function<void(const std::string& text)>;

    // ports: listed once, now; report shows a message to the user.
    CSoundSettingsDlg(QWidget* parent, SequencerPorts& ports, Report report);

    SoundSettings Shown() const;   // the choices as the controls show them

private:
    void CreateControls(SequencerPorts& ports, const SoundSettings& kept);
    void OnBrowse();
    void OnOK();

    QComboBox* output_ = nullptr;
    QLineEdit* soundFont_ = nullptr;
    QComboBox* audioDriver_ = nullptr;
    QSlider* volume_ = nullptr;
    QLabel* volumeText_ = nullptr;
    Report report_;
};
