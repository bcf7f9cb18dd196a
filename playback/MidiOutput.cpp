// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/MidiOutput.h"

#include <cstdint>
#include <mutex>
#include <string>

#include "playback/MidiSong.h"
#include "platform/MidiOut.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

MidiOut* g_midiOut = nullptr;

namespace {

// The play thread opens and closes the device while the timer thread and the window's
// commands send through it (and at shutdown the window's thread may close it): every use
// holds this lock.
std::mutex deviceLock;
std::string openedChoice;   // ChosenMidiOutSetup() when g_midiOut was opened; under deviceLock

const unsigned char gmSystemOn[] = {
    0xF0,                           // exclusive
    0x7E, 0x7F, 0x09, 0x01, 0xF7,   // non-real-time, all devices, GM System On, end
};

constexpr int AllNotesOff = 123;
constexpr int SustainPedal = 64;

std::uint32_t ShortWord(int status, int first, int second)
{
    return static_cast<std::uint32_t>(status & 0xFF) | static_cast<std::uint32_t>(first & 0xFF) << 8 |
           static_cast<std::uint32_t>(second & 0xFF) << 16;
}

// A short message's result is not looked at: playback goes on whatever the device says.
void SendShortWord(std::uint32_t word)
{
    std::lock_guard<std::mutex> guard(deviceLock);
    if (g_midiOut)
        g_midiOut->SendShort(word);
}

}  // namespace

// What failed is kept for the message that ends playback (MidiOutFailure).
bool OpenMidiOut()
{
    const std::string choice = ChosenMidiOutSetup();
    if (!MidiOutDeviceExists() || !UseMidiOut(OpenMidiOutDevice()))
        return false;
    std::lock_guard<std::mutex> guard(deviceLock);
    openedChoice = choice;
    return true;
}

// Songs that follow each other keep the device, so that the next starts without waiting
// for a new stream to settle; a choice changed meanwhile opens the new one.
bool ReadyMidiOut()
{
    {
        std::lock_guard<std::mutex> guard(deviceLock);
        if (g_midiOut && openedChoice == ChosenMidiOutSetup())
            return true;
    }
    CloseMidiOut();
    return OpenMidiOut();
}

bool UseMidiOut(std::unique_ptr<MidiOut> device)
{
    if (!device)
        return false;
    std::lock_guard<std::mutex> guard(deviceLock);
    g_midiOut = device.release();
    openedChoice.clear();
    return true;
}

void CloseMidiOut()
{
    std::unique_ptr<MidiOut> device;
    int reset = 0;
    int closed = 0;
    {
        std::lock_guard<std::mutex> guard(deviceLock);
        if (!g_midiOut)
            return;
        device.reset(g_midiOut);
        g_midiOut = nullptr;
        reset = device->Reset();
        closed = device->Close();
    }
    if (!reset)
        ShowError(0);
    if (!closed)
        ShowError(0);
}

void SendNoteOn(int note, int velocity, int channel)
{
    SendShortWord(ShortWord(0x90 + (channel & 0xFF), note, velocity));
}

void SendNoteOff(int note, int channel)
{
    SendShortWord(ShortWord(0x80 + (channel & 0xFF), note, 0));
}

void SendProgramChange(int program, int channel)
{
    SendShortWord(ShortWord(0xC0 + (channel & 0xFF), program, 0));
}

void SendShortBytes(int status, int first, int second)
{
    SendShortWord(ShortWord(status, first, second));
}

void SendSysEx(int length, const unsigned char* data)
{
    int sent = 0;
    if (length >= 1) {
        std::lock_guard<std::mutex> guard(deviceLock);
        sent = g_midiOut && g_midiOut->SendLong(data, length);
    }
    if (!sent)
        ActiveWindow().Beep(1000, 1000);
}

void SendGmSystemOn()
{
    SendSysEx(sizeof gmSystemOn, gmSystemOn);
}

void SendSilence()
{
    for (int channel = 0; channel < 16; ++channel) {
        SendShortBytes(0xB0 + channel, AllNotesOff, 0);
        SendShortBytes(0xB0 + channel, SustainPedal, 0);
    }
}

void SetMidiOutDueTime(long long dueTime)
{
    std::lock_guard<std::mutex> guard(deviceLock);
    if (g_midiOut)
        g_midiOut->SetDueTime(dueTime);
}

void SendEventMessage(const CMidiEvent* event)
{
    switch (event->kind) {
    case 0x80: SendNoteOff(event->note, event->channel); break;
    case 0x90: SendNoteOn(event->note, event->velocity, event->channel); break;
    case 0xA0:
    case 0xB0:
    case 0xE0: SendShortBytes(event->data[0], event->data[1], event->data[2]); break;
    case 0xC0: SendProgramChange(event->program, event->channel); break;
    case 0xD0: SendShortBytes(event->data[0], event->data[1], 0); break;
    case 0xF0:
    case 0xF7: SendSysEx(event->dataSize, event->data); break;
    default: break;
    }
}
