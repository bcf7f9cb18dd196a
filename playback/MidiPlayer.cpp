#include "playback/MidiPlayer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "collect/MidiDownload.h"
#include "playback/MidiSong.h"
#include "playback/PlayLoop.h"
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
    0xF0, 0x05,                     // exclusive, length 5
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
    g_songPlaying = 1;
    char path[PathBufferSize];
    SavedFilePath(name, path);
    int size = ReadMidiFile(path, MidiFileBuffer);
    return PlaySong(MidiFileBuffer, size);
}

int PlaySong(unsigned char* buffer, int size)
{
    if (!OpenMidiOut()) {
        ShowError(0);
        return -1;
    }
    SendGmSystemOn();
    CMidiSong* song = new CMidiSong(buffer, size);
    if (!song->eventList || song->eventList->count == 0) {
        delete song;
        CloseMidiOut();
        return 0;
    }
    song->TrimLeadingDeltas();
    CMidiPlayer player(song);
    while (g_songPlaying == 1)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    SendGmSystemOn();
    CloseMidiOut();
    if (player.timerRefused == 1)
        ShowError(100);
    return 0;
}

bool OpenMidiOut()
{
    if (!MidiOutDeviceExists()) {
        ShowError(0);
        return false;
    }
    std::unique_ptr<MidiOut> device = OpenMidiOutDevice();
    if (!device) {
        ShowError(0);
        return false;
    }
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
    if (length < 1 || length > EventDataSize) {
        ActiveWindow().Beep(1000, 1000);
        return;
    }
    // An F0 event leaves out its length byte; any other goes out whole.
    unsigned char message[EventDataSize];
    int count = 0;
    if (data[0] == 0xF0) {
        message[count++] = 0xF0;
        for (int i = 2; i < length; ++i)
            message[count++] = data[i];
    } else {
        std::copy(data, data + length, message);
        count = length;
    }
    int sent = 0;
    {
        std::lock_guard<std::mutex> guard(deviceLock);
        sent = g_midiOut && g_midiOut->SendLong(message, count);
    }
    if (!sent)
        ActiveWindow().Beep(1000, 1000);
}

void SendGmSystemOn()
{
    SendSysEx(sizeof gmSystemOn, gmSystemOn);
}

CMidiPlayer::CMidiPlayer(CMidiSong* playedSong) : song(playedSong), period(0)
{
    period = static_cast<std::uint32_t>(std::max<long long>(TicksToMilliseconds(1), TimerMinimumPeriod));
    g_songPlaying = 1;
    if (SetOneShotTimer(period, TimerMinimumPeriod, PlayerTimerProc, this) == 0) {
        ShowError(100);
        EndSong();
    }
}

int CMidiPlayer::SendEvent(const CMidiEvent* event)
{
    switch (event->kind) {
    case 0x80: SendNoteOff(event->note, event->channel); break;
    case 0x90: SendNoteOn(event->note, event->velocity, event->channel); break;
    case 0xB0:
    case 0xE0: SendShortBytes(event->data[0], event->data[1], event->data[2]); break;
    case 0xC0: SendProgramChange(event->program, event->channel); break;
    case 0xF0:
    case 0xF7:
        // A longer event kept only its status byte.
        if (event->length <= EventDataSize)
            SendSysEx(event->length, event->data);
        break;
    default: break;
    }
    CEventList* list = song->eventList;
    ++list->playPosition;
    return list->playPosition < list->count ? list->items[list->playPosition]->delta : -1;
}

long long CMidiPlayer::TicksToMilliseconds(int delta) const
{
    // Without a tempo or a division ticks have no length: such a song plays in one firing.
    long long ticksPerMinute = static_cast<long long>(song->eventList->tempo) * song->division;
    if (ticksPerMinute <= 0)
        return 0;
    return static_cast<long long>(delta) * 60000 / ticksPerMinute;
}

void CMidiPlayer::EndSong()
{
    delete song;
    song = nullptr;
    g_songPlaying = 0;
}

void PlayerTimerProc(void* user)
{
    CMidiPlayer* player = static_cast<CMidiPlayer*>(user);
    if (g_playing == 0) {
        player->EndSong();
        return;
    }
    CEventList* list = player->song->eventList;
    int delta = player->SendEvent(list->items[list->playPosition]);
    while (delta >= 0) {
        long long delay = player->TicksToMilliseconds(delta);
        if (delay > 0) {
            long long wait = std::max<long long>(delay, player->period);
            if (SetOneShotTimer(wait, static_cast<int>(player->period), PlayerTimerProc, player) == 0) {
                player->timerRefused = 1;
                player->EndSong();
            }
            return;
        }
        delta = player->SendEvent(list->items[list->playPosition]);
    }
    player->EndSong();
}
