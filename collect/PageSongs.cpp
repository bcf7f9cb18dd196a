// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PageSongs.h"

#include <algorithm>
#include <utility>

#include "collect/MidiBodyFile.h"
#include "collect/SavedNames.h"
#include "fetch/AheadGet.h"
#include "fetch/SongSlots.h"

// The body is declared before the GET that writes into it, so the GET ends first; the slot
// before the body, so the slot is free only once its file is gone.
struct PageSongs::Song {
    explicit Song(const SongLink& song) : url(song.url), key(song.key), title(song.title) {}

    const std::string url;
    const std::string key;
    const std::string title;
    std::unique_ptr<SongSlot> slot;
    char temporaryPath[PathBufferSize] = {};
    std::unique_ptr<MidiBodyFile> body;
    std::unique_ptr<SongOrPage> answer;
    std::unique_ptr<AheadGet> get;
    HttpFailure failure;   // why its GET failed, once awaited
};

PageSongs::PageSongs(int connections) : connections_(std::max(1, connections))
{
    AddRoomFiller(*this);
}

PageSongs::~PageSongs()
{
    RemoveRoomFiller(*this);
}

bool PageSongs::Add(const SongLink& song)
{
    if (!IsWantedSong(song.key))
        return false;
    songs_.push_back(std::make_unique<Song>(song));
    FillRoom();
    return true;
}

bool PageSongs::AddNext(const SongLink& song)
{
    if (!IsWantedSong(song.key))
        return false;
    songs_.insert(songs_.begin() + static_cast<std::ptrdiff_t>(nextInsert_), std::make_unique<Song>(song));
    nextStart_ = std::min(nextStart_, nextInsert_);
    ++nextInsert_;
    FillRoom();
    return true;
}

// The songs are begun in page order: one that must wait holds back those after it.
void PageSongs::FillRoom()
{
    for (; nextStart_ < songs_.size(); ++nextStart_) {
        Song& song = *songs_[nextStart_];
        if (song.get)
            continue;
        if (downloading_ >= connections_ || !RoomForGet(song.url.c_str()))
            return;
        Start(song);
    }
}

void PageSongs::Start(Song& song)
{
    ++downloading_;
    song.slot = std::make_unique<SongSlot>();
    SongTemporaryPath(song.slot->Number(), song.temporaryPath);
    song.body = std::make_unique<MidiBodyFile>(song.temporaryPath);
    song.answer = std::make_unique<SongOrPage>(*song.body);
    song.get = std::make_unique<AheadGet>(song.url.c_str(), *song.answer);
}

// A song whose turn comes before its start is started now: the HTTP client runs it as soon
// as a GET ends, before anything started later.
HttpOutcome PageSongs::AwaitNext(HopCheck mayFollow)
{
    Song& song = *songs_[nextTurn_++];
    nextInsert_ = nextTurn_;
    if (!song.get)
        Start(song);
    return TakeAheadGet(*song.get, mayFollow, &song.failure);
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
    song.slot.reset();
    --downloading_;
    FillRoom();
    return saved;
}
