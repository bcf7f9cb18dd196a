// SPDX-License-Identifier: GPL-3.0-or-later
// A page's URL that answers with a song: known by a MIDI media type, a Content-Disposition
// that names a MIDI file, or a body that starts as a MIDI body, and then kept as a download
// is instead of being read as a page.
#pragma once

#include "collect/MidiBodyFile.h"
#include "collect/MidiDownload.h"
#include "collect/SavedNames.h"
#include "platform/HttpClient.h"
#include "textutil/PageCharset.h"
#include "textutil/TextScan.h"

// A song answer's body on its way into the temporary file of the first song slot: the page
// fetch comes before its page's songs are downloaded.
struct SongAnswerFile {
    SongAnswerFile();
    char temporaryPath[PathBufferSize];
    MidiBodyFile body;
};

// The file name response's Content-Disposition gives, into name (TextBufferSize bytes;
// empty when none); true when the headers say the answer is a song.
bool IsSongByHeaders(const HttpResponse& response, char* name);

// The title of the link that led to a page URL ("" for none), in the bytes of its page.
struct SongAnswerTitle {
    const char* text;
    PageCharset charset;
};

// After the GET of the page URL url that ended with outcome (for failure's cause when it
// failed): the song judged and, when new,
// saved under the Content-Disposition's name (then catalogued as key#name, the key being
// url's without its session ids), else under the URL's, and catalogued under linkTitle,
// else under that name.
SongSave KeepSongAnswer(const char* url, SongAnswerTitle linkTitle, const char* dispositionName,
                        SongAnswerFile& song, HttpOutcome outcome, const HttpFailure& failure);
