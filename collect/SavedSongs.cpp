#include "collect/SavedSongs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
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

// Every URL that the collection holds enters here, from the catalogue and from this run,
// in its normal form: the catalogue of an earlier version may hold others.
void HoldUrl(const char* url)
{
    char normal[TextBufferSize];
    heldUrls.insert(NormaliseUrl(url, normal) ? normal : url);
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

// url comes in its normal form: the resolver's.
bool IsUrlHeld(const char* url)
{
    std::lock_guard<std::mutex> guard(songsLock);
    HoldCataloguedUrls();
    return heldUrls.count(url) != 0;
}

bool IsDigestHeld(const Sha256Digest& digest)
{
    std::lock_guard<std::mutex> guard(songsLock);
    HashCataloguedFiles();
    return heldDigests.count(digest) != 0;
}

bool Sha256OfFile(const char* path, Sha256Digest* digest)
{
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    Sha256 hash;
    unsigned char piece[65536];
    ssize_t got = 0;
    while ((got = read(file, piece, sizeof piece)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        hash.Add(piece, static_cast<std::size_t>(got));
    }
    close(file);
    return got == 0 && hash.Finish(digest);
}
