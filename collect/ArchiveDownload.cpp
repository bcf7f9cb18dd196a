// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/ArchiveDownload.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "collect/DisplayTitle.h"
#include "collect/MidiBodyFile.h"
#include "collect/MidiBodyTest.h"
#include "collect/SavedNames.h"
#include "collect/MidiDownload.h"
#include "collect/SavedSongs.h"
#include "fetch/HttpGet.h"
#include "platform/ArchiveReader.h"
#include "textutil/TextScan.h"
#include "textutil/UrlFileType.h"

namespace {

constexpr std::string_view archiveSuffixes[] = {".lzh", ".lha", ".zip"};
constexpr FileTypeSuffixes ArchiveFileType{archiveSuffixes, 3};

constexpr std::size_t MostArchiveBytes = 16u << 20;
constexpr std::size_t MostMemberBytes = 16u << 20;
constexpr std::size_t MostUnpackedBytes = 64u << 20;
constexpr int MostEntries = 1000;

// The archive's bytes, from a 2xx response only, up to MostArchiveBytes.
class ArchiveBody final : public HttpReceiver {
public:
    void Opening() override {}
    bool Opened(const HttpResponse& response) override
    {
        refused_ = response.status < 200 || response.status >= 300;
        return !refused_;
    }
    bool Take(const unsigned char* bytes, std::size_t length) override
    {
        if (length > MostArchiveBytes - bytes_.size()) {
            tooLarge_ = true;
            return false;
        }
        bytes_.insert(bytes_.end(), bytes, bytes + length);
        return true;
    }

    std::vector<unsigned char> bytes_;
    bool refused_ = false;
    bool tooLarge_ = false;
};

// The text after the last "/" or "\" of name, UTF-8.
std::string LastComponent(const std::string& name)
{
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

// The "\" the reader made "/" where it was a Shift_JIS character's second byte: no
// character has "/" there.
std::string WithShiftJisTrailsBack(std::string name)
{
    const int length = static_cast<int>(name.size());
    for (int at = 0; at + 1 < length;) {
        const unsigned char lead = static_cast<unsigned char>(name[static_cast<std::size_t>(at)]);
        const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (isLead && name[static_cast<std::size_t>(at) + 1] == '/')
            name[static_cast<std::size_t>(at) + 1] = '\\';
        at += isLead ? 2 : 1;
    }
    return name;
}

// A member's file name in UTF-8: its stored name decoded (DecodeUnknownText), a Shift_JIS
// character's second byte 0x5C separating nothing.
std::string MemberFileName(const ArchiveEntry& entry)
{
    if (entry.nameIsUtf8)
        return LastComponent(entry.name);
    return LastComponent(DecodeUnknownText(entry.name, WithShiftJisTrailsBack(entry.name)));
}

// "<title> / <name>", cut at 255 bytes between two characters.
void MemberTitle(const char* title, const std::string& name, char* result)
{
    CutUtf8Title(std::string(title) + " / " + name, result);
}

// A member's URL, "<archive URL>#<name>": its lines show the archive's URL as written, the
// collection holds and catalogues it by the archive's key.
struct MemberUrl {
    std::string shown;
    std::string key;
};

// 0, or the errno of a song the directory could not take.
int KeepMember(const MemberUrl& memberUrl, const std::string& bytes, const char* title,
               const std::string& name, int slot)
{
    std::size_t smf = 0;
    std::size_t smfLength = 0;
    if (!FindWholeMidiBody(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &smf,
                           &smfLength)) {
        ShowFetchStatus(memberUrl.shown.c_str(), "はMIDIファイルではありません。");
        return 0;
    }
    char temporaryPath[PathBufferSize];
    SongTemporaryPath(slot, temporaryPath);
    MidiBodyFile body(temporaryPath);
    const HttpResponse answer{200, "", "", "", ""};
    body.Opened(answer);
    body.Take(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char memberTitle[TextBufferSize];
    MemberTitle(title, name, memberTitle);
    int number = 0;
    const SongSave kept = JudgeDownload({memberUrl.shown.c_str(), memberUrl.key.c_str(), memberTitle}, HttpComplete,
                                        HttpFailure{}, body, temporaryPath, &number);
    if (kept.result == SongSave::Saved)
        ShowNewSong(memberTitle);
    return kept.result == SongSave::StorageFailed ? kept.error : 0;
}

SongsRead ReadMembers(ArchiveReader& reader, const char* url, const char* key, const char* title,
                      int slot, bool (*stopped)())
{
    std::size_t unpacked = 0;
    ArchiveEntry entry;
    std::string bytes;
    for (int entries = 0; entries < MostEntries; ++entries) {
        if (stopped())
            return {0, true};
        const ArchiveStep step = reader.Next(&entry);
        if (step == ArchiveStep::End)
            return {};
        if (step == ArchiveStep::Failed) {
            ShowFetchStatus(url, "は展開できませんでした。");
            return {};
        }
        const std::string name = MemberFileName(entry);
        if (entry.directory || !EndsWithMidiFileType(name.data(), static_cast<int>(name.size())))
            continue;
        const MemberUrl memberUrl{std::string(url) + "#" + name, std::string(key) + "#" + name};
        if (IsUrlHeld(memberUrl.key.c_str()))
            continue;
        const std::size_t room = MostUnpackedBytes - unpacked;
        if (reader.Read(room < MostMemberBytes ? room : MostMemberBytes, &bytes) != MemberData::Read) {
            ShowFetchStatus(memberUrl.shown.c_str(), "は展開できませんでした。");
            continue;
        }
        unpacked += bytes.size();
        const int storageError = KeepMember(memberUrl, bytes, title, name, slot);
        if (storageError != 0)
            return {storageError, false};
    }
    return {};
}

}  // namespace

int IsArchiveLink(const char* url)
{
    return NamesFileType(url, ArchiveFileType);
}

SongsRead DownloadArchive(const char* url, const char* key, const char* title,
                          HopCheck mayFollow, int slot, bool (*stopped)())
{
    if (!IsArchiveLink(key))
        return {};
    ArchiveBody body;
    HttpFailure failure;
    const HttpOutcome outcome = RunGetSequence(url, body, mayFollow, &failure);
    if (outcome == HttpStopped)
        return {0, true};
    if (body.tooLarge_) {
        ShowFetchStatus(url, "は大きすぎるため保存しませんでした。");
        return {};
    }
    if (outcome == HttpCut) {
        ShowFetchFailure(url, failure);
        return {};
    }
    if (body.refused_ || outcome != HttpComplete) {
        if (ResponseBegan(outcome))
            ShowFetchStatus(url, "は展開できませんでした。");
        return {};
    }
    const std::unique_ptr<ArchiveReader> reader = OpenArchive(body.bytes_.data(), body.bytes_.size());
    return ReadMembers(*reader, url, key, title, slot, stopped);
}
