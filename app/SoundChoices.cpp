// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SoundChoices.h"

#include "platform/FluidSynthOutput.h"
#include "platform/SoundSettings.h"

namespace {

const char synthSetting[] = "synth";
const char ownPortSetting[] = "alsa";

std::string PortAddress(const SequencerPort& port)
{
    return std::to_string(port.client) + ":" + std::to_string(port.port);
}

// Selects the choice wanted; one not offered (a port gone, a setting written by hand) is
// offered too, marked, so that OK keeps it unless another is chosen.
void SelectKept(Choices* offered, const std::string& wanted)
{
    for (std::size_t i = 0; i < offered->choices.size(); ++i)
        if (offered->choices[i].setting == wanted) {
            offered->selected = static_cast<int>(i);
            return;
        }
    offered->choices.push_back({wanted, wanted + "（一覧にありません）"});
    offered->selected = static_cast<int>(offered->choices.size()) - 1;
}

}  // namespace

Choices ListOutputChoices(SequencerPorts& ports, const std::string& kept)
{
    Choices offered;
    offered.choices.push_back({synthSetting, "内蔵シンセサイザー"});
    std::vector<SequencerPort> listed;
    if (!ports.ListWritable(&listed))
        offered.note = "ALSA シーケンサーがないため、ALSA のポートは一覧にありません。";
    else if (listed.empty())
        offered.note = "MIDI を送れる ALSA のポートがありません。";
    for (const SequencerPort& port : listed)
        offered.choices.push_back({std::string(ownPortSetting) + ":" + PortAddress(port),
                                   port.clientName + ": " + port.portName + " (" + PortAddress(port) + ")"});
    offered.choices.push_back({ownPortSetting, "ALSAポートを作成"});
    SelectKept(&offered, kept.empty() ? synthSetting : kept);
    return offered;
}

Choices ListAudioDriverChoices(const std::string& kept)
{
    Choices offered;
    std::string order;
    for (const std::string& driver : AutomaticAudioDrivers())
        order += (order.empty() ? "" : "、") + driver;
    offered.choices.push_back({"", "自動（" + order + " の順）"});
    for (const std::string& driver : AutomaticAudioDrivers())
        offered.choices.push_back({driver, driver});
    SelectKept(&offered, kept);
    return offered;
}

std::string EnvironmentNote()
{
    std::string set;
    for (const char* variable : {OutputVariable, SoundFontVariable, AudioDriverVariable, GainVariable})
        if (IsSetInEnvironment(variable))
            set += (set.empty() ? "" : "、") + std::string(variable);
    return set.empty() ? std::string() : "環境変数 " + set + " があるため、この実行ではそちらが使われます。";
}
