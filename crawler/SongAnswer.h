// SPDX-License-Identifier: GPL-3.0-or-later
// A page's URL that answers with a song: known by a MIDI media type, a Content-Disposition
// that names a MIDI file, or a body that starts as a MIDI body, and then kept as a download
// is instead of being read as a page.
#pragma once

#include <optional>

#include "collect/MidiBodyFile.h"
#include "collect/MidiBodyTest.h"
#include "collect/MidiDownload.h"
#include "collect/SavedNames.h"
#include "fetch/SongSlots.h"
#include "platform/HttpClient.h"
#include "textutil/TextScan.h"

// A song answer's body on its way into the temporary file of a song slot of its own.
struct SongAnswerFile {
    SongAnswerFile();
    const SongSlot slot;
    char temporaryPath[PathBufferSize];
    MidiBodyFile body;
};

// The file name response's Content-Disposition gives, into name (TextBufferSize bytes;
// empty when none); true when the headers say the answer is a song.
bool IsSongByHeaders(const HttpResponse& response, char* name);

// Tells a song answer from a page as the response comes, by its headers or else by its
// first bytes, and from then on carries its body into a song's file.
class SongAnswerSwitch {
public:
    // Where the body's bytes go.
    enum Route { ToPage, ToSong, Refused };

    // The response has begun: an answer its headers show to be a song becomes one at once.
    // False when the song's file refused it.
    bool Opened(const HttpResponse& response);
    // The next bytes of the body, after the page's bytes taken so far (taken): ToPage when
    // they are a page's, for the caller to keep; else the song took them all (the page's
    // bytes first, when these start it) or refused them.
    Route Take(const unsigned char* taken, std::size_t takenLength, const unsigned char* bytes,
               std::size_t length);

    std::optional<SongAnswerFile> song;
    char songName[TextBufferSize] = {};

private:
    bool BecomeSong(const unsigned char* taken, std::size_t takenLength, const unsigned char* bytes,
                    std::size_t length);

    long status_ = 0;
    MidiBodyTest bodyTest_;
};

// After the GET of the page URL url that ended with outcome (for failure's cause when it
// failed): the song judged and, when new, saved under the Content-Disposition's name (then
// catalogued as key#name, the key being url's without its session ids), else under the
// URL's, and catalogued under linkTitle (UTF-8; "" for none), else under that name decoded
// (DecodeUnknownText).
SongSave KeepSongAnswer(const char* url, const char* linkTitle, const char* dispositionName,
                        SongAnswerFile& song, HttpOutcome outcome, const HttpFailure& failure);
