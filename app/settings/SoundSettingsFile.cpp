// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SoundSettingsFile.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "app/settings/SettingsFile.h"
#include "platform/FluidSynthOutput.h"

namespace {

const QString outputKey = QStringLiteral("sound/output");
const QString soundFontKey = QStringLiteral("sound/soundFont");
const QString audioDriverKey = QStringLiteral("sound/audioDriver");
const QString gainKey = QStringLiteral("sound/gain");

// An empty choice leaves no key behind.
void WriteOrRemove(QSettings& file, const QString& key, const QVariant& value, bool empty)
{
    if (empty)
        file.remove(key);
    else
        file.setValue(key, value);
}

}  // namespace

SoundSettings ReadSoundSettingsFile()
{
    const std::unique_ptr<QSettings> file = OpenSettingsFile();
    SoundSettings settings;
    settings.output = file->value(outputKey).toString().toStdString();
    settings.soundFont = QFile::encodeName(file->value(soundFontKey).toString()).toStdString();
    settings.audioDriver = file->value(audioDriverKey).toString().toStdString();
    bool isNumber = false;
    const double gain = file->value(gainKey).toDouble(&isNumber);
    settings.gain = isNumber ? gain : 0;
    return settings;
}

void LoadKeptSoundSettings()
{
    KeepSoundSettings(ReadSoundSettingsFile());
}

bool ChangeSoundSettings(const SoundSettings& settings)
{
    KeepSoundSettings(settings);
    ApplyChosenGain();
    const std::unique_ptr<QSettings> file = OpenSettingsFile();
    WriteOrRemove(*file, outputKey, QString::fromStdString(settings.output), settings.output.empty());
    WriteOrRemove(*file, soundFontKey, QFile::decodeName(settings.soundFont.c_str()), settings.soundFont.empty());
    WriteOrRemove(*file, audioDriverKey, QString::fromStdString(settings.audioDriver), settings.audioDriver.empty());
    WriteOrRemove(*file, gainKey, settings.gain, settings.gain == 0);
    file->sync();
    return file->status() == QSettings::NoError;
}

int VolumePercent(double gain)
{
    if (!IsSynthGain(gain))
        return 100;
    const long percent = std::lround(gain / DefaultSynthGain * 100);
    return static_cast<int>(std::clamp<long>(percent, LeastVolume, MostVolume));
}

double VolumeGain(int percent)
{
    return DefaultSynthGain * percent / 100;
}

bool ChangeVolume(int percent)
{
    SoundSettings settings = KeptSoundSettings();
    settings.gain = VolumeGain(std::clamp(percent, LeastVolume, MostVolume));
    return ChangeSoundSettings(settings);
}
