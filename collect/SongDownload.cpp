// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/SongDownload.h"

#include "collect/MidiDownload.h"

SongDownload::SongDownload() : body(SongTemporaryPath(slot.Number(), temporaryPath)), answer(body) {}

void HoldSong(const char* url)
{
    Hold(HeldFetch::Song, url, std::make_unique<SongDownload>());
}

std::unique_ptr<HeldFetch> TakeSongDownload(const char* url)
{
    std::unique_ptr<HeldFetch> held = TakeHeldFetch(url, HeldFetch::Song);
    return held ? std::move(held) : std::make_unique<HeldFetch>(HeldFetch::Song, url, std::make_unique<SongDownload>());
}

// Every fetch of kind Song is made here.
SongDownload& SongDownloadOf(HeldFetch& fetch)
{
    return static_cast<SongDownload&>(*fetch.body);
}
