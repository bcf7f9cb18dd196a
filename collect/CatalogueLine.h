// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of DownloadList.txt, "NUMBER,TITLE,URL" each ending in CR LF: one line
// appended, one line parsed, and a catalogue's bytes cut into lines.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <utility>

#include "textutil/TextScan.h"

extern const char CatalogueFileName[];   // "DownloadList.txt", in the working directory

// The longest URL a catalogue line holds, in bytes: an archive's URL and a member's long
// name in UTF-8 after its "#" easily pass 255.
constexpr std::size_t MostCatalogueUrl = 4096;

// A song's line at the catalogue's end, whole or not at all (AppendWholeLine): the number
// with at least 4 digits, the title cut to 255 bytes and the URL (of at most
// MostCatalogueUrl bytes) whole. 0 when appended, *before and *after giving the
// catalogue's length around it (CutAppendBack takes it back); else the errno of the step
// that failed, ENAMETOOLONG for a longer URL.
int AppendDownloadList(int number, const char* title, const char* url, off_t* before,
                       off_t* after);

// The highest number a catalogue line or a saved file's name carries.
constexpr int MostEntryNumber = 999999999;
// The longest line that can parse, its line end left out: room for the longest URL after
// a title of an earlier version's, which may be longer than 255 bytes.
constexpr std::size_t MostCatalogueLine = 8191;

struct CatalogueLine {
    int number;
    char title[TextBufferSize];
    char url[MostCatalogueUrl + 1];
};

// Parses one line, its line end left out: one or more digits and a comma, the title, and
// the URL, which starts at the scheme of the line's last ",http://" or ",https://" in any
// letter case and runs to the end. The title is the text between the first comma and the
// URL's, cut to 255 bytes. 1 when it parses: no NUL byte, at most MostCatalogueLine bytes,
// a number of at most MostEntryNumber and a URL of at most MostCatalogueUrl bytes.
int ParseCatalogueLine(const char* line, std::size_t length, CatalogueLine* parsed);

// Cuts bytes fed in pieces of any size into lines at each LF (a CR before it left out)
// and hands each line that parses to the handler, in order. A line too long to parse is
// passed over without being kept, so memory stays bounded whatever the bytes.
class CatalogueLineReader {
public:
    using Handler = std::function<void(const CatalogueLine&)>;

    explicit CatalogueLineReader(Handler handler) : handler_(std::move(handler)) {}

    void Feed(const char* bytes, std::size_t length);
    // Hands on the last line when the bytes do not end in LF.
    void Finish();

private:
    void Keep(const char* bytes, std::size_t length);
    void EndLine();

    Handler handler_;
    char line_[MostCatalogueLine + 1];   // room for a CR after the longest line
    std::size_t length_ = 0;
    bool overlong_ = false;
};
