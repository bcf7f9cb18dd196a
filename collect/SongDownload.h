// SPDX-License-Identifier: GPL-3.0-or-later
// One song's download on its way to its turn among its page's songs: the song slot whose
// temporary file it streams into, the body judged there and the answer that may prove an
// HTML page; begun at the page's turn, or earlier, while the page itself was fetched ahead.
#pragma once

#include <memory>

#include "collect/MidiBodyFile.h"
#include "collect/SavedNames.h"
#include "collect/SongOrPage.h"
#include "fetch/HeldFetches.h"
#include "fetch/SongSlots.h"

class SongDownload final : public HeldBody {
public:
    SongDownload();

    bool Opened(const HttpResponse& response) override { return answer.Opened(response); }
    bool Take(const unsigned char* bytes, std::size_t length) override { return answer.Take(bytes, length); }
    // A song is judged where it is, never handed on: the outcome stays as it came.
    HttpOutcome HandOn(HttpReceiver&, HttpOutcome outcome) const override { return outcome; }

    const SongSlot slot;
    char temporaryPath[PathBufferSize];
    MidiBodyFile body;
    SongOrPage answer;
};

// Starts the download of the MIDI link url ahead (url as its page's turn will request it),
// held until the page's songs take it.
void HoldSong(const char* url);
// The download of url for its turn: the one held, else one started now.
std::unique_ptr<HeldFetch> TakeSongDownload(const char* url);
// The download a fetch of TakeSongDownload keeps.
SongDownload& SongDownloadOf(HeldFetch& fetch);
