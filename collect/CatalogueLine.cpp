// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/CatalogueLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "collect/WholeFileWrite.h"

const char CatalogueFileName[] = "DownloadList.txt";

namespace {

const char* const urlSchemes[] = {"http://", "https://"};

char AsciiLower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Whether text[at..length) begins with the lower-case prefix, in any letter case.
bool StartsWithAnyCase(const char* text, std::size_t at, std::size_t length, const char* prefix)
{
    for (; *prefix; ++prefix, ++at)
        if (at >= length || AsciiLower(text[at]) != *prefix)
            return false;
    return true;
}

// The comma of the line's last ",http://" or ",https://" at or after from; length when
// there is none.
std::size_t LastUrlComma(const char* line, std::size_t from, std::size_t length)
{
    for (std::size_t at = length; at-- > from;) {
        if (line[at] != ',')
            continue;
        for (const char* scheme : urlSchemes)
            if (StartsWithAnyCase(line, at + 1, length, scheme))
                return at;
    }
    return length;
}

// The first length bytes of text, cut to room - 1 bytes, and a NUL.
void CopyCut(const char* text, std::size_t length, char* destination, std::size_t room)
{
    const std::size_t kept = length < room - 1 ? length : room - 1;
    std::memcpy(destination, text, kept);
    destination[kept] = '\0';
}

}  // namespace

int AppendDownloadList(int number, const char* title, const char* url, off_t* before, off_t* after)
{
    if (std::strlen(url) > MostCatalogueUrl)
        return ENAMETOOLONG;
    char digits[TextBufferSize];
    PadNumber(number, digits, 4);
    char line[2 * TextBufferSize + MostCatalogueUrl + 4];   // the number, the title, the URL, ",", "," and CR LF
    const int length = std::snprintf(line, sizeof line, "%s,%.255s,%s\r\n", digits, title, url);
    return AppendWholeLine(CatalogueFileName, line, static_cast<size_t>(length), before, after);
}

int ParseCatalogueLine(const char* line, std::size_t length, CatalogueLine* parsed)
{
    if (length > MostCatalogueLine || std::memchr(line, '\0', length))
        return 0;
    std::size_t comma = 0;
    long long number = 0;
    for (; comma < length && line[comma] >= '0' && line[comma] <= '9'; ++comma) {
        number = number * 10 + (line[comma] - '0');
        if (number > MostEntryNumber)
            return 0;
    }
    if (comma == 0 || comma == length || line[comma] != ',')
        return 0;
    const std::size_t urlComma = LastUrlComma(line, comma, length);
    const std::size_t urlLength = length - urlComma - 1;
    if (urlComma == length || urlLength > MostCatalogueUrl)
        return 0;
    parsed->number = static_cast<int>(number);
    const std::size_t titleStart = urlComma > comma ? comma + 1 : urlComma;
    CopyCut(line + titleStart, urlComma - titleStart, parsed->title, sizeof parsed->title);
    CopyCut(line + urlComma + 1, urlLength, parsed->url, sizeof parsed->url);
    return 1;
}

void CatalogueLineReader::Feed(const char* bytes, std::size_t length)
{
    while (length > 0) {
        const char* lineEnd = static_cast<const char*>(std::memchr(bytes, '\n', length));
        const std::size_t piece = lineEnd ? static_cast<std::size_t>(lineEnd - bytes) : length;
        Keep(bytes, piece);
        if (!lineEnd)
            return;
        EndLine();
        bytes += piece + 1;
        length -= piece + 1;
    }
}

void CatalogueLineReader::Keep(const char* bytes, std::size_t length)
{
    const std::size_t room = sizeof line_ - length_;
    if (length > room)
        overlong_ = true;
    const std::size_t kept = length < room ? length : room;
    std::memcpy(line_ + length_, bytes, kept);
    length_ += kept;
}

void CatalogueLineReader::Finish()
{
    if (length_ > 0 || overlong_)
        EndLine();
}

void CatalogueLineReader::EndLine()
{
    std::size_t length = length_;
    if (length > 0 && line_[length - 1] == '\r')
        --length;
    CatalogueLine parsed;
    if (!overlong_ && ParseCatalogueLine(line_, length, &parsed))
        handler_(parsed);
    length_ = 0;
    overlong_ = false;
}
