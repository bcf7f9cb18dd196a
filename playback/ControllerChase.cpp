// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ControllerChase.h"

#include <algorithm>

#include "playback/MidiOutput.h"
#include "playback/MidiSong.h"

namespace {

enum : int {
    BankSelect = 0,
    DataEntry = 6,
    Modulation = 1,
    Expression = 11,
    BankSelectFine = 32,
    DataEntryFine = 38,
    SustainPedal = 64,
    Portamento = 65,
    Sostenuto = 66,
    SoftPedal = 67,
    DataIncrement = 96,
    DataDecrement = 97,
    NonRegisteredFine = 98,
    NonRegistered = 99,
    RegisteredFine = 100,
    Registered = 101,
    ResetAllControllers = 121,
    FirstMode = 120,
};

// Sent in a place of their own, or not followed: increments and decrements step a
// parameter's value from where the song left it, which no scan of values gives.
bool IsOrdinaryController(int number)
{
    return number != BankSelect && number != BankSelectFine && number != DataEntry && number != DataEntryFine &&
           (number < DataIncrement || number > Registered);
}

}  // namespace

ControllerChase::Channel::Channel()
{
    std::fill(std::begin(controllers), std::end(controllers), -1);
}

void ControllerChase::Channel::Control(int number, int value)
{
    if (number == ResetAllControllers) {
        ResetControllers();
        return;
    }
    if (number >= FirstMode || number == DataIncrement || number == DataDecrement)
        return;
    if (number == DataEntry || number == DataEntryFine) {
        EnterData(number, value);
        return;
    }
    controllers[number] = value;
    if (number == Registered || number == RegisteredFine)
        selected = Selected::Registered;
    else if (number == NonRegistered || number == NonRegisteredFine)
        selected = Selected::NonRegistered;
}

// What Reset All Controllers resets; bank, volume, pan, effects and the parameters' values
// stay as they are.
void ControllerChase::Channel::ResetControllers()
{
    for (int number : {Modulation, Expression, SustainPedal, Portamento, Sostenuto, SoftPedal, NonRegisteredFine,
                       NonRegistered, RegisteredFine, Registered})
        controllers[number] = -1;
    selected = Selected::None;
    bend = -1;
    pressure = -1;
}

// Data entry sets the parameter selected last; with none selected it sets nothing.
void ControllerChase::Channel::EnterData(int number, int value)
{
    const bool registered = selected == Selected::Registered;
    const int coarse = controllers[registered ? Registered : NonRegistered];
    const int fine = controllers[registered ? RegisteredFine : NonRegisteredFine];
    if (selected == Selected::None || coarse < 0 || fine < 0)
        return;
    const int selector = coarse * 128 + fine;
    auto found = std::find_if(parameters.begin(), parameters.end(), [&](const Parameter& parameter) {
        return parameter.registered == registered && parameter.number == selector;
    });
    if (found == parameters.end())
        found = parameters.insert(parameters.end(), Parameter{registered, selector, -1, -1});
    (number == DataEntry ? found->value : found->fine) = value;
}

// Bank before program, so that the program is taken from that bank; each parameter with
// its selector, then the selector the song left; then the other controllers, the bend and
// the pressure.
void ControllerChase::Channel::Send(int channel) const
{
    const int control = 0xB0 + channel;
    for (int number : {BankSelect, BankSelectFine})
        if (controllers[number] >= 0)
            SendShortBytes(control, number, controllers[number]);
    if (program >= 0)
        SendProgramChange(program, channel);
    for (const Parameter& parameter : parameters) {
        SendShortBytes(control, parameter.registered ? Registered : NonRegistered, parameter.number / 128);
        SendShortBytes(control, parameter.registered ? RegisteredFine : NonRegisteredFine, parameter.number % 128);
        if (parameter.value >= 0)
            SendShortBytes(control, DataEntry, parameter.value);
        if (parameter.fine >= 0)
            SendShortBytes(control, DataEntryFine, parameter.fine);
    }
    if (selected != Selected::None) {
        const bool registered = selected == Selected::Registered;
        for (int number : {registered ? Registered : NonRegistered, registered ? RegisteredFine : NonRegisteredFine})
            if (controllers[number] >= 0)
                SendShortBytes(control, number, controllers[number]);
    }
    for (int number = 0; number < FirstMode; ++number)
        if (IsOrdinaryController(number) && controllers[number] >= 0)
            SendShortBytes(control, number, controllers[number]);
    if (bend >= 0)
        SendShortBytes(0xE0 + channel, bend & 0x7F, bend >> 7);
    if (pressure >= 0)
        SendShortBytes(0xD0 + channel, pressure, 0);
}

ControllerChase::ControllerChase(const CEventList& list, int index)
{
    const int end = std::min(index, list.Count());
    for (int position = 0; position < end; ++position)
        Follow(list.events[position]);
}

void ControllerChase::Follow(const CMidiEvent& event)
{
    if (event.kind == 0xF0 || event.kind == 0xF7) {
        exclusive_.push_back(&event);
        return;
    }
    if (event.kind < 0x80 || event.kind > 0xE0 || event.dataSize < 2)
        return;
    Channel& channel = channels_[event.data[0] & 0x0F];
    const int first = event.data[1] & 0x7F;
    const int second = event.dataSize > 2 ? event.data[2] & 0x7F : 0;
    switch (event.kind) {
    case 0xB0: channel.Control(first, second); break;
    case 0xC0: channel.program = first; break;
    case 0xD0: channel.pressure = first; break;
    case 0xE0: channel.bend = first | second << 7; break;
    default: break;
    }
}

void ControllerChase::Send() const
{
    for (const CMidiEvent* event : exclusive_)
        SendEventMessage(event);
    for (int channel = 0; channel < 16; ++channel)
        channels_[channel].Send(channel);
}

void ControllerChase::SendSustain() const
{
    for (int channel = 0; channel < 16; ++channel)
        if (channels_[channel].controllers[SustainPedal] >= 64)
            SendShortBytes(0xB0 + channel, SustainPedal, channels_[channel].controllers[SustainPedal]);
}
