// Downloading MIDI links into the working directory, and the DownloadList.txt catalogue.
#include "collect/MidiDownload.h"

#include <cstdio>
#include <cstring>

#include "collect/Catalogue.h"
#include "collect/MidiBodyFile.h"
#include "collect/NumberedSave.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"
#include "collect/WholeFileWrite.h"
#include "fetch/HttpGet.h"
#include "textutil/AsciiCase.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"
#include "textutil/UrlFileType.h"

namespace {

const char* const midiExtensions[] = {".mid", ".midi", ".kar"};
constexpr FileTypeSuffixes MidiFileType{midiExtensions, 3};

constexpr int TemporaryNameSize = 64;

// Every MIDI link holds ".m" or ".k" in some letter case, most other links do not: they are
// told apart without splitting them.
bool MayBeMidiLink(const char* url)
{
    for (const char* dot = std::strchr(url, '.'); dot; dot = std::strchr(dot + 1, '.')) {
        const char next = LowerCaseAscii(dot[1]);
        if (next == 'm' || next == 'k')
            return true;
    }
    return false;
}

// The status line (after "を読み込みました。") or the box of a download that saved nothing.
void ReportUnsaved(const char* url, HttpOutcome outcome, MidiBodyFile::Verdict refusal)
{
    switch (refusal) {
    case MidiBodyFile::NotMidi: ShowFetchStatus(url, "はMIDIファイルではありません。"); return;
    case MidiBodyFile::TooLarge: ShowFetchStatus(url, "は大きすぎるため保存しませんでした。"); return;
    case MidiBodyFile::WriteFailed: ShowError(103); return;
    case MidiBodyFile::Taking: break;
    }
    if (outcome == HttpClientUnavailable)
        ShowError(104);
    else if (outcome == HttpCut)
        ShowFetchStatus(url, "の読み込みに失敗しました。");
}

}  // namespace

// The path, or a value of the query, ends in a MIDI file's extension; no escape is decoded.
int IsMidiLink(const char* url)
{
    return MayBeMidiLink(url) ? NamesFileType(url, MidiFileType) : 0;
}

int DownloadMidi(const char* url, const char* key, int* number, HopCheck mayFollow)
{
    if (!IsMidiLink(key) || IsUrlHeld(key))
        return 0;
    char temporaryName[TemporaryNameSize];
    char temporaryPath[PathBufferSize];
    TemporaryFileName(".tunehound", temporaryName, sizeof temporaryName);
    SavedFilePath(temporaryName, temporaryPath);
    MidiBodyFile body(temporaryPath);
    const HttpOutcome outcome = RunGetSequence(url, body, mayFollow);
    Sha256Digest digest;
    if (outcome != HttpComplete || !body.Finish(&digest)) {
        ReportUnsaved(url, outcome, body.Refusal());
        return 0;
    }
    if (IsDigestHeld(digest)) {
        ShowFetchStatus(url, "は保存済みの曲と同じです。");
        return 0;
    }
    char savedName[PathBufferSize];
    if (!StoreDownload(temporaryPath, key, number, savedName)) {
        ShowError(103);
        return 0;
    }
    HoldNewSong(key, digest);
    return 1;
}

void AppendDownloadList(int number, const char* title, const char* url)
{
    char digits[TextBufferSize];
    PadNumber(number, digits, 4);
    char line[1024];
    const int length = std::snprintf(line, sizeof line, "%s,%.255s,%.255s\r\n", digits, title, url);
    if (!AppendWholeLine(CatalogueFileName, line, static_cast<size_t>(length)))
        ShowError(103);
}
