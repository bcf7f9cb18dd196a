// SPDX-License-Identifier: GPL-3.0-or-later
// Downloading MIDI links into the working directory, and the DownloadList.txt catalogue.
#include "collect/MidiDownload.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "collect/CatalogueLine.h"
#include "collect/FoundList.h"
#include "collect/MidiBodyFile.h"
#include "collect/NumberedSave.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"
#include "fetch/HttpGet.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"
#include "textutil/UrlFileType.h"

namespace {

constexpr std::string_view midiExtensions[] = {".mid", ".midi", ".kar", ".rmi"};
constexpr FileTypeSuffixes MidiFileType{midiExtensions, 4};

constexpr int TemporaryNameSize = 64;

// The status line (after "を読み込みました。") or the box of a download that saved nothing;
// a temporary file the directory could not take is left for the search to report.
SongSave ReportUnsaved(const char* url, HttpOutcome outcome, const HttpFailure& failure, const MidiBodyFile& body)
{
    switch (body.Refusal()) {
    case MidiBodyFile::NotMidi: ShowFetchStatus(url, "はMIDIファイルではありません。"); break;
    case MidiBodyFile::TooLarge: ShowFetchStatus(url, "は大きすぎるため保存しませんでした。"); break;
    case MidiBodyFile::WriteFailed:
        if (IsStorageFault(body.WriteError()))
            return {SongSave::StorageFailed, body.WriteError()};
        ShowError(103);
        break;
    case MidiBodyFile::Taking:
        if (outcome == HttpClientUnavailable)
            ShowError(104);
        else if (outcome == HttpCut)
            ShowFetchFailure(url, failure);
        break;
    }
    return {SongSave::NotSaved, 0};
}

}  // namespace

// The path, or a value of the query, ends in a MIDI file's extension; no escape is decoded.
int IsMidiLink(const char* url)
{
    return NamesFileType(url, MidiFileType);
}

bool EndsWithMidiFileType(const char* text, int length)
{
    return EndsWithFileType(text, length, MidiFileType);
}

void ShowNewSong(const char* title)
{
    ActiveWindow().AddListLine(IDC_FOUND_LIST, title);
    ActiveWindow().SetText(IDC_FOUND_COUNT, std::to_string(FoundCount.load()));
}

int IsWantedSong(const char* key)
{
    return IsMidiLink(key) && !IsUrlHeld(key) ? 1 : 0;
}

const char* SongTemporaryPath(int slot, char* path)
{
    char name[TemporaryNameSize];
    std::snprintf(name, sizeof name, ".tunehound-%ld-%d.part", static_cast<long>(getpid()), slot);
    SavedFilePath(name, path);
    return path;
}

SongSave DownloadMidi(const char* url, const char* key, const char* title, int* number,
                      HopCheck mayFollow)
{
    if (!IsWantedSong(key))
        return {SongSave::NotSaved, 0};
    char temporaryPath[PathBufferSize];
    SongTemporaryPath(0, temporaryPath);
    MidiBodyFile body(temporaryPath);
    HttpFailure failure;
    const HttpOutcome outcome = RunGetSequence(url, body, mayFollow, &failure);
    return JudgeDownload({url, key, title}, outcome, failure, body, temporaryPath, number);
}

SongSave JudgeDownload(const SongLink& song, HttpOutcome outcome, const HttpFailure& failure, MidiBodyFile& body,
                       const char* temporaryPath, int* number)
{
    Sha256Digest digest;
    if (outcome != HttpComplete || !body.Finish(&digest))
        return ReportUnsaved(song.url, outcome, failure, body);
    if (IsDigestHeld(digest)) {
        ShowFetchStatus(song.url, "は保存済みの曲と同じです。");
        return {SongSave::NotSaved, 0};
    }
    // A line that held a cut URL would name no file when the catalogue is read again.
    if (std::strlen(song.key) > MostCatalogueUrl) {
        ShowFetchStatus(song.url, "は保存しませんでした。（URLが長すぎます）");
        return {SongSave::NotSaved, 0};
    }
    const SongSave kept = KeepSong(temporaryPath, song.key, song.title, number);
    if (kept.result == SongSave::Saved) {
        HoldNewSong(song.key, digest);
        AddFound(*number, song.key, song.title);
    }
    return kept;
}
