// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/MidiLinksMet.h"

#include <string>
#include <unordered_set>

#include "textutil/CaptureUrl.h"
#include "textutil/TextScan.h"

namespace {

std::unordered_set<std::string> met;   // by song key

std::string SongKeyOf(const char* url)
{
    char key[TextBufferSize];
    CaptureSongKey(url, key);
    return key;
}

}  // namespace

int MeetMidiLink(const char* url)
{
    return met.insert(SongKeyOf(url)).second ? 1 : 0;
}

bool IsMidiLinkMet(const char* url)
{
    return met.count(SongKeyOf(url)) != 0;
}

void ForgetMidiLink(const char* url)
{
    met.erase(SongKeyOf(url));
}
