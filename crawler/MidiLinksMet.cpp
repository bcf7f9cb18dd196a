// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/MidiLinksMet.h"

#include <string>
#include <unordered_set>

namespace {

std::unordered_set<std::string> met;

}  // namespace

int MeetMidiLink(const char* url)
{
    return met.insert(url).second ? 1 : 0;
}

bool IsMidiLinkMet(const char* url)
{
    return met.count(url) != 0;
}

void ForgetMidiLink(const char* url)
{
    met.erase(url);
}
