// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/MidiPlayer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "collect/SavedNames.h"
#include "playback/MidiSong.h"
#include "playback/PlayLoop.h"
#include "playback/TickClock.h"
#include "platform/MidiOut.h"
#include "platform/TimerService.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

std::atomic<int> g_songPlaying{0};
MidiOut* g_midiOut = nullptr;

namespace {

// The play thread opens and closes the device while the timer thread sends through it
// (and at shutdown the window's thread may close it): every use holds this lock.
std::mutex deviceLock;

const unsigned char gmSystemOn[] = {
    0xF0,                           // exclusive
    0x7E, 0x7F, 0x09, 0x01, 0xF7,   // non-real-time, all devices, GM System On, end
};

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

int PlayFile(const char* name)
{
    char path[PathBufferSize];
    SavedFilePath(name, path);
    return PlayFileAt(path);
}

int PlayFileAt(const char* path)
{
    g_songPlaying = 1;
    return PlaySong(ReadMidiFile(path));
}

std::unique_ptr<CMidiSong> LoadSongToPlay(MidiFileBytes file)
{
    auto song = std::make_unique<CMidiSong>(std::move(file));
    if (!song->eventList || song->eventList->Count() == 0)
        return nullptr;
    song->TrimLeadingDeltas();
    song->TimeEvents();
    return song;
}

int PlaySong(MidiFileBytes file)
{
    if (!OpenMidiOut())
        return NoMidiOutput;
    SendGmSystemOn();
    std::unique_ptr<CMidiSong> song = LoadSongToPlay(std::move(file));
    if (!song) {
        CloseMidiOut();
        return SongUnplayable;
    }
    CMidiPlayer player(song.release());
    while (g_songPlaying == 1)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    SendGmSystemOn();
    CloseMidiOut();
    if (player.timerRefused == 1)
        ShowError(100);
    return SongPlayed;
}

// What failed is kept for the message that ends playback (MidiOutFailure).
bool OpenMidiOut()
{
    return MidiOutDeviceExists() && UseMidiOut(OpenMidiOutDevice());
}

bool UseMidiOut(std::unique_ptr<MidiOut> device)
{
    if (!device)
        return false;
    std::lock_guard<std::mutex> guard(deviceLock);
    g_midiOut = device.release();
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

void SetMidiOutDueTime(long long dueTime)
{
    std::lock_guard<std::mutex> guard(deviceLock);
    if (g_midiOut)
        g_midiOut->SetDueTime(dueTime);
}

void SendGmSystemOn()
{
    SendSysEx(sizeof gmSystemOn, gmSystemOn);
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

namespace {

// A stop that came while a firing was sending found no timer to fire; the one armed
// after it must not wait out a rest either.
bool ArmFiring(CMidiPlayer* player, long long deadline)
{
    if (SetOneShotTimerAt(deadline, PlayerTimerProc, player) == 0)
        return false;
    if (g_playing == 0)
        FireTimersNow();
    return true;
}

// Events due in one millisecond of the song go out in one firing.
bool DueInOneMillisecond(const CMidiEvent* first, const CMidiEvent* second)
{
    return first->time / 1000000 == second->time / 1000000;
}

std::uint32_t FirstTickMilliseconds(const CMidiSong& song)
{
    TickClock clock(song.division);
    clock.SetTempo(song.eventList->tempo);
    clock.Advance(1);
    return static_cast<std::uint32_t>(std::min<long long>(clock.Nanoseconds() / 1000000, TimerMaximumDelay));
}

}  // namespace

CMidiPlayer::CMidiPlayer(CMidiSong* playedSong) : song(playedSong), period(0), startTime(0)
{
    period = std::max<std::uint32_t>(FirstTickMilliseconds(*song), TimerMinimumPeriod);
    startTime = TimerNow() + 1000LL * period;
    g_songPlaying = 1;
    if (!ArmFiring(this, startTime)) {
        ShowError(100);
        EndSong();
    }
}

int CMidiPlayer::SendEvent(const CMidiEvent* event)
{
    SetMidiOutDueTime(FiringTime(event));
    SendEventMessage(event);
    CEventList* list = song->eventList;
    ++list->playPosition;
    return list->playPosition < list->Count() ? list->events[list->playPosition].delta : -1;
}

long long CMidiPlayer::FiringTime(const CMidiEvent* event) const
{
    return startTime + event->time / 1000;
}

void CMidiPlayer::EndSong()
{
    delete song;
    song = nullptr;
    g_songPlaying = 0;
}

// Each firing comes at the exact time of the event it was armed for and sends it, the
// later ones due in the same millisecond of the song, and every one due by the time it
// has sent them, so a firing that comes late catches up; then it arms for the next event.
void PlayerTimerProc(void* user)
{
    CMidiPlayer* player = static_cast<CMidiPlayer*>(user);
    if (g_playing == 0) {
        player->EndSong();
        return;
    }
    CEventList* list = player->song->eventList;
    const CMidiEvent* armedFor = &list->events[list->playPosition];
    int delta = 0;
    do {
        delta = player->SendEvent(&list->events[list->playPosition]);
    } while (delta >= 0 && (DueInOneMillisecond(&list->events[list->playPosition], armedFor) ||
                            player->FiringTime(&list->events[list->playPosition]) <= TimerNow()));
    if (delta < 0) {
        player->EndSong();
        return;
    }
    if (!ArmFiring(player, player->FiringTime(&list->events[list->playPosition]))) {
        player->timerRefused = 1;
        player->EndSong();
    }
}
