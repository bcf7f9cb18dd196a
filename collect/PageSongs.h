// SPDX-License-Identifier: GPL-3.0-or-later
// The songs of one page, downloaded side by side and judged, saved, numbered and catalogued
// in page order: a later song waits for the earlier ones, so the numbers follow the page
// whatever arrives first.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collect/MidiDownload.h"
#include "collect/SongOrPage.h"
#include "fetch/RedirectChain.h"
#include "fetch/RoomFillers.h"
#include "platform/HttpClient.h"

class PageSongs final : private RoomFiller {
public:
    // At most connections songs download at once (each streamed into the temporary file of
    // its song slot), within the HTTP client's limits; each GET's end makes room for the
    // next songs before any page fetched ahead.
    explicit PageSongs(int connections);
    // Ends the downloads still running and removes every temporary file left.
    ~PageSongs();
    PageSongs(const PageSongs&) = delete;
    PageSongs& operator=(const PageSongs&) = delete;

    // Appends a song of the page, in page order, unless it is none DownloadMidi would fetch
    // (IsWantedSong); true when appended. Downloads begin as the limits allow.
    bool Add(const SongLink& song);
    // Appends a song as Add does, but before every song not awaited yet: the songs added
    // so since the last AwaitNext come next, in the order they were added.
    bool AddNext(const SongLink& song);

    // At the turn of the next song: its download (begun now, before any GET started later,
    // unless it began before), with the status texts of a download made now; how the GET
    // went. Each redirect's hop is fetched only when mayFollow allows it.
    HttpOutcome AwaitNext(HopCheck mayFollow);
    // Judges and keeps the song last awaited as DownloadMidi does, with its result; *page
    // becomes the HTML page its link answered with instead (SongOrPage.h), or none.
    SongSave JudgeAwaited(HttpOutcome outcome, int* number, std::optional<PageAnswer>* page);

private:
    struct Song;

    void FillRoom() override;
    void Start(Song& song);

    const int connections_;
    std::vector<std::unique_ptr<Song>> songs_;
    std::size_t nextTurn_ = 0;    // the next song to await
    std::size_t nextStart_ = 0;   // from here on no song has started, but for some AddNext passed
    std::size_t nextInsert_ = 0;  // where AddNext puts a song
    int downloading_ = 0;         // songs started and not yet judged
};
