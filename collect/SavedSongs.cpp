// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/SavedSongs.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

#include "collect/ArchiveDownload.h"
#include "collect/FoundList.h"
#include "collect/RegularFile.h"
#include "collect/SavedNames.h"
#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"
#include "textutil/UrlNormalForm.h"

namespace {

// Start-up sets these, the search thread asks and adds.
std::mutex songsLock;
std::unordered_set<std::string> heldUrls;
std::set<Sha256Digest> heldDigests;
int cataloguedSongs = 0;        // the found list's first entries, the catalogue's songs
bool cataloguedUrlsHeld = true;
bool cataloguedFilesHashed = true;

// A URL as the collection holds it: its normal form, a capture's in a web archive as its
// song key (CaptureSongKey), so that a song is held whatever capture it was saved from (the
// catalogue of an earlier version may hold other forms). A song named key#name is held as
// its key, apart from an archive's member: that is key#name alone, so that an archive read
// in part gives its other members when it is read again.
std::string HeldForm(const char* url)
{
    char normal[TextBufferSize];
    if (!NormaliseUrl(url, normal))
        return url;
    char songKey[TextBufferSize];
    CaptureSongKey(normal, songKey);
    const char* member = std::strchr(url, '#');
    return member && IsArchiveLink(songKey) ? std::string(songKey) + member : std::string(songKey);
}

// Every URL that the collection holds enters here, from the catalogue and from this run.
void HoldUrl(const char* url)
{
    heldUrls.insert(HeldForm(url));
}

void HoldCataloguedUrls()
{
    if (cataloguedUrlsHeld)
        return;
    for (int i = 0; i < cataloguedSongs; ++i)
        HoldUrl(FoundAt(i).url);
    cataloguedUrlsHeld = true;
}

void HashCataloguedFiles()
{
    if (cataloguedFilesHashed)
        return;
    for (int i = 0; i < cataloguedSongs; ++i) {
        char name[PathBufferSize];
        char path[PathBufferSize];
        SavedFileName(FoundAt(i).number, FoundAt(i).url, name);
        SavedFilePath(name, path);
        Sha256Digest digest;
        if (Sha256OfFile(path, &digest))
            heldDigests.insert(digest);
    }
    cataloguedFilesHashed = true;
}

}  // namespace

void ForgetSavedSongs()
{
    std::lock_guard<std::mutex> guard(songsLock);
    heldUrls.clear();
    heldDigests.clear();
    cataloguedSongs = 0;
}

void HoldCataloguedSongs(int count)
{
    std::lock_guard<std::mutex> guard(songsLock);
    cataloguedSongs = count;
    cataloguedUrlsHeld = false;
    cataloguedFilesHashed = false;
}

void HoldNewSong(const char* url, const Sha256Digest& digest)
{
    std::lock_guard<std::mutex> guard(songsLock);
    HoldUrl(url);
    heldDigests.insert(digest);
}

bool IsUrlHeld(const char* url)
{
    const std::string held = HeldForm(url);
    std::lock_guard<std::mutex> guard(songsLock);
    HoldCataloguedUrls();
    return heldUrls.count(held) != 0;
}

bool IsDigestHeld(const Sha256Digest& digest)
{
    std::lock_guard<std::mutex> guard(songsLock);
    HashCataloguedFiles();
    return heldDigests.count(digest) != 0;
}

bool Sha256OfFile(const char* path, Sha256Digest* digest)
{
    RegularFile file(path);
    Sha256 hash;
    return file.IsOpen() &&
           file.ReadPieces(SIZE_MAX,
                           [&hash](const char* piece, std::size_t length) {
                               hash.Add(piece, length);
                               return true;
                           }) &&
           hash.Finish(digest);
}
