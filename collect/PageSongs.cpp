// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PageSongs.h"

#include <algorithm>
#include <utility>

#include "collect/SongDownload.h"

struct PageSongs::Song {
    explicit Song(const SongLink& song) : url(song.url), key(song.key), title(song.title) {}

    const std::string url;
    const std::string key;
    const std::string title;
    std::unique_ptr<HeldFetch> download;   // from its start until it is judged
    HttpFailure failure;                   // why its GET failed, once awaited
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
        if (song.download)
            continue;
        if (downloading_ >= connections_ || !RoomForGet(song.url.c_str()))
            return;
        Start(song);
    }
}

void PageSongs::Start(Song& song)
{
    ++downloading_;
    song.download = TakeSongDownload(song.url.c_str());
}

// A song whose turn comes before its start is started now: the HTTP client runs it as soon
// as a GET ends, before anything started later.
HttpOutcome PageSongs::AwaitNext(HopCheck mayFollow)
{
    Song& song = *songs_[nextTurn_++];
    nextInsert_ = nextTurn_;
    if (!song.download)
        Start(song);
    return TakeAheadGet(song.download->get, mayFollow, &song.failure);
}

SongSave PageSongs::JudgeAwaited(HttpOutcome outcome, int* number, std::optional<PageAnswer>* page)
{
    Song& song = *songs_[nextTurn_ - 1];
    SongDownload& download = SongDownloadOf(*song.download);
    const SongSave saved = JudgeDownload({song.url.c_str(), song.key.c_str(), song.title.c_str()}, outcome,
                                         song.failure, download.body, download.temporaryPath, number);
    PageAnswer answer;
    if (download.answer.TakePage(&answer))
        *page = std::move(answer);
    else
        page->reset();
    song.download.reset();
    --downloading_;
    FillRoom();
    return saved;
}
