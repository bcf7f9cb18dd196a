// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/SongOrPage.h"

#include <algorithm>
#include <utility>

#include "fetch/HttpGet.h"
#include "textutil/MediaType.h"

bool SongOrPage::Opened(const HttpResponse& response)
{
    holding_ = response.status >= 200 && response.status < 300 && IsMediaType(response.contentType, "text/html");
    page_ = {response.finalUrl, response.contentType, response.refresh, std::string()};
    songTaking_ = song_.Opened(response);
    return songTaking_ || holding_;
}

// A body that starts as a MIDI body is the song's alone from then on.
bool SongOrPage::Take(const unsigned char* bytes, std::size_t length)
{
    if (songTaking_)
        songTaking_ = song_.Take(bytes, length);
    if (holding_ && song_.StartsAsMidi()) {
        holding_ = false;
        page_.body = std::string();
    }
    if (!holding_)
        return songTaking_;
    const std::size_t room = PageBufferSize - page_.body.size();
    page_.body.append(reinterpret_cast<const char*>(bytes), std::min(length, room));
    return songTaking_ || length <= room;
}

bool SongOrPage::TakePage(PageAnswer* page)
{
    if (!holding_ || song_.Refusal() != MidiBodyFile::NotMidi)
        return false;
    holding_ = false;
    *page = std::move(page_);
    return true;
}
