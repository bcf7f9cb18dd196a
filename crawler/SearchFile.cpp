// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/SearchFile.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "collect/DisplayTitle.h"
#include "collect/RegularFile.h"
#include "collect/WholeFileWrite.h"
#include "crawler/CrawlLists.h"
#include "platform/Sha256.h"
#include "platform/Window.h"
#include "textutil/TextScan.h"

const char SearchFileName[] = ".tunehound-search";

namespace {

const char headerStart[] = "tunehound-search 1 ";
const char damagedText[] = "前回の探索リストを読めませんでした。";

// Above the largest file the lists can give: two lists of ListCap URLs (under 6 MB) and
// MostSavedVisitedHashes lines of 19 bytes (38 MB).
constexpr std::size_t MostSearchFileBytes = 48u << 20;
constexpr int DigestHexLength = 64;
constexpr int HashHexLength = 16;

std::string DigestHex(const char* bytes, std::size_t length)
{
    Sha256 hash;
    hash.Add(bytes, length);
    Sha256Digest digest = {};
    if (!hash.Finish(&digest))
        return std::string();
    char hex[DigestHexLength + 1];
    for (std::size_t i = 0; i < digest.size(); ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// start, then "LENGTH URL" and its line's end.
void AppendRecord(std::string* bytes, std::string_view start, const std::string& url)
{
    char length[24];
    char* end = std::to_chars(length, length + sizeof length, url.size()).ptr;
    *end++ = ' ';
    bytes->append(start).append(length, end).append(url).push_back('\n');
}

// "h HASH\n", the hash in 16 lower-case hex digits.
void AppendHashRecord(std::string* bytes, uint64_t hash)
{
    static const char hex[] = "0123456789abcdef";
    char record[] = "h 0123456789abcdef\n";
    for (int i = 0; i < HashHexLength; ++i)
        record[2 + i] = hex[(hash >> (4 * (HashHexLength - 1 - i))) & 0xF];
    bytes->append(record, sizeof record - 1);
}

// Reads the bytes of a file front to back; every step fails rather than read past them.
class Cursor {
public:
    Cursor(const char* bytes, std::size_t length) : bytes_(bytes), length_(length) {}

    bool AtEnd() const { return at_ == length_; }
    std::size_t Left() const { return length_ - at_; }
    const char* Here() const { return bytes_ + at_; }

    bool Literal(const char* text)
    {
        const std::size_t size = std::strlen(text);
        if (Left() < size || std::memcmp(Here(), text, size) != 0)
            return false;
        at_ += size;
        return true;
    }

    // A decimal number from least to most, a minus sign first when least is negative.
    bool Number(long least, long most, long* value)
    {
        const bool negative = least < 0 && Literal("-");
        long magnitude = 0;
        std::size_t digits = 0;
        for (; at_ < length_ && bytes_[at_] >= '0' && bytes_[at_] <= '9'; ++at_, ++digits) {
            magnitude = magnitude * 10 + (bytes_[at_] - '0');
            if (magnitude > most - least)
                return false;
        }
        *value = negative ? -magnitude : magnitude;
        return digits > 0 && *value >= least && *value <= most;
    }

    // HashHexLength lower-case hex digits.
    bool Hash(uint64_t* hash)
    {
        if (Left() < HashHexLength)
            return false;
        uint64_t value = 0;
        for (int i = 0; i < HashHexLength; ++i) {
            const char c = bytes_[at_ + i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        at_ += HashHexLength;
        *hash = value;
        return true;
    }

    bool Take(std::size_t size, std::string* text)
    {
        if (Left() < size)
            return false;
        text->assign(Here(), size);
        at_ += size;
        return true;
    }

private:
    const char* bytes_;
    std::size_t length_;
    std::size_t at_ = 0;
};

// "LENGTH URL\n" (or a title) after a record's start.
bool TakeUrl(Cursor* cursor, std::string* url)
{
    long length = 0;
    return cursor->Number(0, TextBufferSize - 1, &length) && cursor->Literal(" ") &&
           cursor->Take(static_cast<std::size_t>(length), url) &&
           url->find('\0') == std::string::npos && cursor->Literal("\n");
}

// "CHARSET LENGTH TITLE\n" after "t "; a title is never empty.
bool TakeTitle(Cursor* cursor, SearchSnapshot::Stock* entry)
{
    long charset = 0;
    if (!cursor->Number(0, static_cast<long>(PageCharset::SingleByte), &charset) || !cursor->Literal(" ") ||
        !TakeUrl(cursor, &entry->title))
        return false;
    char title[TextBufferSize];
    entry->title = TitleInUtf8(entry->title.c_str(), static_cast<PageCharset>(charset), title);
    return !entry->title.empty();
}

bool ParseRecords(Cursor* cursor, SearchSnapshot* snapshot)
{
    while (cursor->Literal("s ")) {
        long score = 0;
        SearchSnapshot::Stock entry;
        if (snapshot->stock.size() == ListCap || !cursor->Number(-128, 127, &score) ||
            !cursor->Literal(" ") || !TakeUrl(cursor, &entry.url))
            return false;
        entry.score = static_cast<signed char>(score);
        if (cursor->Literal("t ") && !TakeTitle(cursor, &entry))
            return false;
        snapshot->stock.push_back(std::move(entry));
    }
    while (cursor->Literal("v ")) {
        std::string url;
        if (snapshot->visited.size() == ListCap || !TakeUrl(cursor, &url))
            return false;
        snapshot->visited.push_back(std::move(url));
    }
    while (cursor->Literal("h ")) {
        uint64_t hash = 0;
        if (snapshot->visitedHashes.size() == MostSavedVisitedHashes || !cursor->Hash(&hash) ||
            !cursor->Literal("\n"))
            return false;
        snapshot->visitedHashes.push_back(hash);
    }
    return cursor->AtEnd();
}

SearchSnapshot CurrentSearch()
{
    SearchSnapshot snapshot;
    std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
    const int stockCount = StockCount.load(std::memory_order_relaxed);
    const int visitedCount = VisitedCount.load(std::memory_order_relaxed);
    snapshot.stock.reserve(static_cast<std::size_t>(stockCount));
    snapshot.visited.reserve(static_cast<std::size_t>(visitedCount));
    for (int i = 0; i < stockCount; ++i)
        snapshot.stock.push_back({StockList[i].url, StockList[i].score,
                                  StockList[i].title ? StockList[i].title : ""});
    for (int i = 0; i < visitedCount; ++i)
        snapshot.visited.emplace_back(VisitedList[i]);
    snapshot.visitedHashes = VisitedHashes();
    if (snapshot.visitedHashes.size() > MostSavedVisitedHashes)
        snapshot.visitedHashes.resize(MostSavedVisitedHashes);
    return snapshot;
}

// The whole file into bytes, when it is a regular file of at most MostSearchFileBytes.
SearchRestore ReadSearchFile(std::string* bytes)
{
    RegularFile file(SearchFileName);
    if (file.Missing())
        return NoSearchFile;
    if (!file.IsOpen() || file.Size() > MostSearchFileBytes)
        return SearchFileDamaged;
    bytes->reserve(file.Size());
    const bool read = file.ReadPieces(file.Size(), [bytes](const char* piece, std::size_t length) {
        bytes->append(piece, length);
        return true;
    });
    return read && bytes->size() == file.Size() ? SearchRestored : SearchFileDamaged;
}

}  // namespace

std::string SearchFileBytes(const SearchSnapshot& snapshot)
{
    std::string records;
    for (const SearchSnapshot::Stock& entry : snapshot.stock) {
        char start[8] = "s ";
        char* end = std::to_chars(start + 2, start + sizeof start, static_cast<int>(entry.score)).ptr;
        *end++ = ' ';
        AppendRecord(&records, std::string_view(start, static_cast<std::size_t>(end - start)), entry.url);
        if (!entry.title.empty())
            AppendRecord(&records, "t 0 ", entry.title);
    }
    for (const std::string& url : snapshot.visited)
        AppendRecord(&records, "v ", url);
    records.reserve(records.size() + snapshot.visitedHashes.size() * (sizeof "h 0123456789abcdef\n" - 1));
    for (const uint64_t hash : snapshot.visitedHashes)
        AppendHashRecord(&records, hash);
    return headerStart + std::to_string(records.size()) + " " +
           DigestHex(records.data(), records.size()) + "\n" + records;
}

bool ParseSearchFile(const char* bytes, std::size_t length, SearchSnapshot* snapshot)
{
    Cursor cursor(bytes, length);
    long recordsLength = 0;
    std::string digest;
    if (!cursor.Literal(headerStart) ||
        !cursor.Number(0, static_cast<long>(MostSearchFileBytes), &recordsLength) ||
        !cursor.Literal(" ") || !cursor.Take(DigestHexLength, &digest) || !cursor.Literal("\n") ||
        cursor.Left() != static_cast<std::size_t>(recordsLength) ||
        DigestHex(cursor.Here(), cursor.Left()) != digest)
        return false;
    *snapshot = SearchSnapshot();
    return ParseRecords(&cursor, snapshot);
}

int SaveSearch()
{
    const std::string bytes = SearchFileBytes(CurrentSearch());
    char temporaryName[64];
    TemporaryFileName(".tunehound-search", temporaryName, sizeof temporaryName);
    return ReplaceFileWhole(SearchFileName, temporaryName,
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

SearchRestore RestoreSearch()
{
    std::string bytes;
    SearchRestore restore = ReadSearchFile(&bytes);
    SearchSnapshot snapshot;
    if (restore == SearchRestored && !ParseSearchFile(bytes.data(), bytes.size(), &snapshot))
        restore = SearchFileDamaged;
    if (restore == SearchFileDamaged)
        ActiveWindow().SetText(IDC_STATUS, damagedText);
    if (restore != SearchRestored)
        return restore;
    {
        std::lock_guard<std::recursive_mutex> guard(CrawlListLock());
        ResetSearchLists();
        for (const SearchSnapshot::Stock& entry : snapshot.stock)
            AppendStock(entry.url.c_str(), entry.score, nullptr, entry.title.c_str());
        for (const std::string& url : snapshot.visited)
            AppendVisited(url.c_str());
        for (const uint64_t hash : snapshot.visitedHashes)
            RestoreVisitedHash(hash);
    }
    RefreshLists();
    return SearchRestored;
}

void RemoveSearchFile()
{
    unlink(SearchFileName);
}
