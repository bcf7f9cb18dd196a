// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/MidiPlayer.h"

#include <algorithm>
#include <utility>

#include "collect/SavedNames.h"
#include "playback/ControllerChase.h"
#include "playback/MidiOutput.h"
#include "playback/MidiSong.h"
#include "playback/PlayLoop.h"
#include "playback/TickClock.h"
#include "platform/TimerService.h"
#include "textutil/ShowError.h"

std::atomic<int> g_songPlaying{0};

int PlayFile(const char* name)
{
    char path[PathBufferSize];
    SavedFilePath(name, path);
    return PlayFileAt(path);
}

int PlayFileAt(const char* path)
{
    g_songPlaying = 1;
    int result = PlaySong(ReadMidiFile(path));
    g_songPlaying = 0;
    return result;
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
    if (!ReadyMidiOut())
        return NoMidiOutput;
    SendGmSystemOn();
    std::unique_ptr<CMidiSong> song = LoadSongToPlay(std::move(file));
    if (!song)
        return SongUnplayable;
    CMidiPlayer& player = ThePlayer();
    player.Play(std::move(song));
    SendGmSystemOn();
    if (player.TimerRefused())
        ShowError(100);
    return SongPlayed;
}

namespace {

// Events due in one millisecond of the song go out in one firing.
bool DueInOneMillisecond(const CMidiEvent& first, long long secondTime)
{
    return first.time / 1000000 == secondTime / 1000000;
}

// One tick at the song's first tempo, in whole milliseconds, at least the timer's minimum:
// the wait before its time 0.
long long FirstPeriodMilliseconds(const CMidiSong& song)
{
    TickClock clock(song.division);
    clock.SetTempo(song.eventList->tempo);
    clock.Advance(1);
    return std::clamp<long long>(clock.Nanoseconds() / 1000000, TimerMinimumPeriod, TimerMaximumDelay);
}

}  // namespace

CMidiPlayer& ThePlayer()
{
    static CMidiPlayer* player = new CMidiPlayer;
    return *player;
}

void PlayerTimerProc(unsigned int timer, void* user)
{
    static_cast<CMidiPlayer*>(user)->Fire(timer);
}

void CMidiPlayer::BeginEntry(const PlayEntry& entry)
{
    std::lock_guard<std::mutex> guard(lock_);
    entry_ = entry;
    entryOpen_ = true;
    entryPlayed_ = false;
    ++entries_;
}

int CMidiPlayer::EndEntry()
{
    std::lock_guard<std::mutex> guard(lock_);
    entryOpen_ = false;
    return std::exchange(skip_, 0);
}

void CMidiPlayer::EndLoop()
{
    std::lock_guard<std::mutex> guard(lock_);
    entry_ = PlayEntry();
    entryOpen_ = false;
    skip_ = 0;
    endAtStart_ = -1;
}

// The first event goes out one period after the start, whatever its delta.
void CMidiPlayer::Play(std::unique_ptr<CMidiSong> song)
{
    std::unique_lock<std::mutex> guard(lock_);
    timerRefused_ = false;
    paused_ = false;
    if (entryOpen_ && endAtStart_ == entries_) {
        entryPlayed_ = true;
        return;
    }
    song_ = std::move(song);
    g_songPlaying = 1;
    startTime_ = TimerNow() + 1000 * FirstPeriodMilliseconds(*song_);
    if (!ArmFor(0)) {
        timerRefused_ = true;
        EndSong();
    }
    songEnded_.wait(guard, [this] { return !song_; });
}

bool CMidiPlayer::TimerRefused() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return timerRefused_;
}

void CMidiPlayer::Pause()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!song_ || paused_)
        return;
    const long long now = TimerNow();
    pausedAt_ = PositionAt(now);
    paused_ = true;
    Disarm();
    SetMidiOutDueTime(now);
    SendSilence();
    if (entryOpen_)
        ShowPaused(entry_.name);
}

void CMidiPlayer::Resume()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!song_ || !paused_)
        return;
    const long long now = TimerNow();
    paused_ = false;
    startTime_ = now - pausedAt_;
    SetMidiOutDueTime(now);
    const CEventList& list = *song_->eventList;
    ControllerChase(list, list.playPosition).SendSustain();
    if (entryOpen_)
        ShowNowPlaying(entry_.name);
    if (!ArmFor(list.playPosition)) {
        timerRefused_ = true;
        EndSong();
    }
}

// The output is silenced and reset to where the song started from, then given what the
// song has set by the time sought; the events from there keep their times on the tempo map.
bool CMidiPlayer::Seek(long long microseconds)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!song_)
        return true;
    if (microseconds >= Length())
        return false;
    const long long target = std::max(0LL, microseconds);
    CEventList& list = *song_->eventList;
    auto first = std::lower_bound(list.events.begin(), list.events.end(), target * 1000,
                                  [](const CMidiEvent& event, long long time) { return event.time < time; });
    const int index = static_cast<int>(first - list.events.begin());
    Disarm();
    const long long now = TimerNow();
    SetMidiOutDueTime(now);
    SendSilence();
    SendGmSystemOn();
    ControllerChase(list, index).Send();
    list.playPosition = index;
    ++jumps_;
    if (paused_) {
        pausedAt_ = target;
        return true;
    }
    startTime_ = now - target;
    if (!ArmFor(index)) {
        timerRefused_ = true;
        EndSong();
    }
    return true;
}

// A skip between two entries leaves the next one; one after the entry's song has ended
// only sets the step from it.
void CMidiPlayer::Skip(int step)
{
    std::lock_guard<std::mutex> guard(lock_);
    skip_ += step;
    if (song_)
        EndSong();
    else if (!entryOpen_)
        endAtStart_ = entries_ + 1;
    else if (!entryPlayed_)
        endAtStart_ = entries_;
}

void CMidiPlayer::End()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (song_)
        EndSong();
}

NowPlaying CMidiPlayer::Now() const
{
    std::lock_guard<std::mutex> guard(lock_);
    NowPlaying now;
    if (g_playing == 1)
        now.state = song_ && paused_ ? PlayState::Paused : PlayState::Playing;
    now.entry = entry_;
    if (song_) {
        now.position = PositionAt(TimerNow());
        now.length = Length();
    }
    now.jumps = jumps_;
    return now;
}

long long CMidiPlayer::StartTime() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return startTime_;
}

// Each firing comes at the exact time of the event it was armed for and sends it, the
// later ones due in the same millisecond of the song, and every one due by the time it
// has sent them, so a firing that comes late catches up; then it arms for the next event.
// A firing disarmed meanwhile (a pause, a jump, the song's end) passes.
void CMidiPlayer::Fire(unsigned int timer)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (timer != armed_ || !song_)
        return;
    armed_ = 0;
    if (g_playing == 0) {
        EndSong();
        return;
    }
    CEventList& list = *song_->eventList;
    const long long armedTime = list.events[list.playPosition].time;
    int& position = list.playPosition;
    do {
        SetMidiOutDueTime(FiringTime(position));
        SendEventMessage(&list.events[position]);
        ++position;
    } while (position < list.Count() &&
             (DueInOneMillisecond(list.events[position], armedTime) || FiringTime(position) <= TimerNow()));
    if (position >= list.Count()) {
        EndSong();
        return;
    }
    if (!ArmFor(position)) {
        timerRefused_ = true;
        EndSong();
    }
}

long long CMidiPlayer::PositionAt(long long now) const
{
    if (paused_)
        return pausedAt_;
    return std::clamp(now - startTime_, 0LL, Length());
}

long long CMidiPlayer::Length() const
{
    return song_->eventList->events.back().time / 1000;
}

long long CMidiPlayer::FiringTime(int index) const
{
    return startTime_ + song_->eventList->events[index].time / 1000;
}

bool CMidiPlayer::ArmFor(int index)
{
    armed_ = SetOneShotTimerAt(FiringTime(index), PlayerTimerProc, this);
    return armed_ != 0;
}

void CMidiPlayer::Disarm()
{
    if (armed_ != 0)
        KillOneShotTimer(armed_);
    armed_ = 0;
}

// The song's end wakes the play thread waiting in Play.
void CMidiPlayer::EndSong()
{
    Disarm();
    song_.reset();
    paused_ = false;
    entryPlayed_ = true;
    g_songPlaying = 0;
    songEnded_.notify_all();
}
