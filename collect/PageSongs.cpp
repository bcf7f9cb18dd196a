// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PageSongs.h"

#include <algorithm>
#include <utility>

#include "collect/MidiBodyFile.h"
#include "collect/SavedNames.h"
#include "fetch/AheadGet.h"
#include "fetch/HttpGet.h"

namespace {

constexpr int RoomWaitMilliseconds = 100;

}  // namespace

// The body is declared before the GET that writes into it, so the GET ends first.
struct PageSongs::Song {
    explicit Song(const SongLink& song) : url(song.url), key(song.key), title(song.title) {}

    const std::string url;
    const std::string key;
    const std::string title;
    int slot = -1;
    char temporaryPath[PathBufferSize] = {};
    std::unique_ptr<MidiBodyFile> body;
    std::unique_ptr<SongOrPage> answer;
    std::unique_ptr<AheadGet> get;
    HttpFailure failure;   // why its GET failed, once awaited
};

PageSongs::PageSongs(int connections)
    : connections_(std::max(1, connections)), slotsInUse_(static_cast<std::size_t>(connections_), false)
{
}

PageSongs::~PageSongs() = default;

bool PageSongs::Add(const SongLink& song)
{
    if (!IsWantedSong(song.key))
        return false;
    songs_.push_back(std::make_unique<Song>(song));
    StartWithinLimits();
    return true;
}

bool PageSongs::AddNext(const SongLink& song)
{
    if (!IsWantedSong(song.key))
        return false;
    songs_.insert(songs_.begin() + static_cast<std::ptrdiff_t>(nextInsert_), std::make_unique<Song>(song));
    nextStart_ = std::min(nextStart_, nextInsert_);
    ++nextInsert_;
    StartWithinLimits();
    return true;
}

// The songs are begun in page order: one that must wait holds back those after it.
void PageSongs::StartWithinLimits()
{
    for (; nextStart_ < songs_.size(); ++nextStart_) {
        Song& song = *songs_[nextStart_];
        if (song.get)
            continue;
        if (!HasRoomFor(song))
            return;
        Start(song);
    }
}

bool PageSongs::HasRoomFor(const Song& song) const
{
    const bool slotFree = std::find(slotsInUse_.begin(), slotsInUse_.end(), false) != slotsInUse_.end();
    return slotFree && GetsInFlight() < connections_ &&
           GetsInFlightTo(song.url.c_str()) < std::min(2, connections_);
}

void PageSongs::Start(Song& song)
{
    const auto slot = std::find(slotsInUse_.begin(), slotsInUse_.end(), false);
    *slot = true;
    song.slot = static_cast<int>(slot - slotsInUse_.begin());
    SongTemporaryPath(song.slot, song.temporaryPath);
    song.body = std::make_unique<MidiBodyFile>(song.temporaryPath);
    song.answer = std::make_unique<SongOrPage>(*song.body);
    song.get = std::make_unique<AheadGet>(song.url.c_str(), *song.answer);
}

// A song whose turn comes before its start waits for room, which a stop also makes.
HttpOutcome PageSongs::AwaitNext(HopCheck mayFollow)
{
    Song& song = *songs_[nextTurn_++];
    nextInsert_ = nextTurn_;
    while (!song.get) {
        const unsigned ended = GetsEnded();
        StartWithinLimits();
        if (!song.get)
            WaitForGetsEnded(ended, RoomWaitMilliseconds);
    }
    const HttpOutcome outcome = TakeAheadGet(*song.get, mayFollow, &song.failure);
    StartWithinLimits();
    return outcome;
}

SongSave PageSongs::JudgeAwaited(HttpOutcome outcome, int* number, std::optional<PageAnswer>* page)
{
    Song& song = *songs_[nextTurn_ - 1];
    const SongSave saved = JudgeDownload({song.url.c_str(), song.key.c_str(), song.title.c_str()}, outcome,
                                         song.failure, *song.body, song.temporaryPath, number);
    PageAnswer answer;
    if (song.answer->TakePage(&answer))
        *page = std::move(answer);
    else
        page->reset();
    song.get.reset();
    song.answer.reset();
    song.body.reset();
    slotsInUse_[static_cast<std::size_t>(song.slot)] = false;
    StartWithinLimits();
    return saved;
}
