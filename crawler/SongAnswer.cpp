// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/SongAnswer.h"

#include <cstdio>
#include <cstring>

#include "collect/DisplayTitle.h"
#include "crawler/page/ResolvedLinks.h"
#include "crawler/urls/UrlKey.h"
#include "textutil/ContentDisposition.h"
#include "textutil/MediaType.h"
#include "textutil/UrlNormalForm.h"

namespace {

const char* const midiMediaTypes[] = {"audio/midi", "audio/mid", "audio/x-midi", "application/x-midi"};

bool IsMidiMediaType(const char* contentType)
{
    for (const char* midi : midiMediaTypes)
        if (IsMediaType(contentType, midi))
            return true;
    return false;
}

}  // namespace

bool IsSongByHeaders(const HttpResponse& response, char* name)
{
    const bool named = DispositionFileName(response.contentDisposition, name, TextBufferSize);
    return IsMidiMediaType(response.contentType) ||
           (named && EndsWithMidiFileType(name, static_cast<int>(std::strlen(name))));
}

namespace {

}  // namespace

SongAnswerFile::SongAnswerFile() : body(SongTemporaryPath(slot.Number(), temporaryPath)) {}

bool SongAnswerSwitch::Opened(const HttpResponse& response)
{
    status_ = response.status;
    return !IsSongByHeaders(response, songName) || BecomeSong(nullptr, 0, nullptr, 0);
}

SongAnswerSwitch::Route SongAnswerSwitch::Take(const unsigned char* taken, std::size_t takenLength,
                                               const unsigned char* bytes, std::size_t length)
{
    bool took = false;
    if (song)
        took = song->body.Take(bytes, length);
    else if (bodyTest_.Result() == MidiBodyTest::Undecided && bodyTest_.Read(bytes, length) == MidiBodyTest::Starts)
        took = BecomeSong(taken, takenLength, bytes, length);
    else
        return ToPage;
    return took ? ToSong : Refused;
}

// The response's status decides whether the song's file takes it at all.
bool SongAnswerSwitch::BecomeSong(const unsigned char* taken, std::size_t takenLength, const unsigned char* bytes,
                                  std::size_t length)
{
    song.emplace();
    const HttpResponse response{status_, "", "", "", ""};
    MidiBodyFile& body = song->body;
    return body.Opened(response) && body.Take(taken, takenLength) && body.Take(bytes, length);
}

// The catalogue names the song's file after the "#" when it is not the URL's own.
SongSave KeepSongAnswer(const char* url, const char* linkTitle, const char* dispositionName,
                        SongAnswerFile& song, HttpOutcome outcome, const HttpFailure& failure)
{
    char normal[TextBufferSize];
    if (!NormaliseUrl(url, normal))
        std::snprintf(normal, sizeof normal, "%s", url);
    char key[TextBufferSize];
    UrlKey(normal, key);
    char savedUrl[2 * TextBufferSize];
    std::snprintf(savedUrl, sizeof savedUrl, dispositionName[0] ? "%s#%s" : "%s", key, dispositionName);
    char title[TextBufferSize];
    char fileName[TextBufferSize];
    if (linkTitle[0])
        std::snprintf(title, sizeof title, "%s", linkTitle);
    else
        CutUtf8Title(DecodeUnknownText(dispositionName[0] ? dispositionName : FileNameOfUrl(key, fileName)), title);
    int number = 0;
    const SongSave kept = JudgeDownload({url, savedUrl, title}, outcome, failure, song.body, song.temporaryPath, &number);
    if (kept.result == SongSave::Saved)
        ShowNewSong(title);
    return kept;
}
