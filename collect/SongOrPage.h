// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI link that answers with an HTML page instead of the song ("click here to download",
// a web archive's notice that the file had moved): the answer's bytes are held beside the
// song's own receiver, so that the page can be read once the song is refused.
#pragma once

#include <cstddef>
#include <string>

#include "collect/MidiBodyFile.h"
#include "platform/HttpClient.h"

// The answer, as a page fetch would have taken it.
struct PageAnswer {
    std::string finalUrl;
    std::string contentType;
    std::string refresh;   // its Refresh header
    std::string body;   // at most PageBufferSize bytes
};

// Passes a download on to its song as if alone; while the response is a 2xx text/html one
// whose bytes have not started as a MIDI body, also holds them, up to PageBufferSize, and
// the GET goes on for them after the song has declined the rest.
class SongOrPage final : public HttpReceiver {
public:
    // song outlives the receiver.
    explicit SongOrPage(MidiBodyFile& song) : song_(song) {}

    void Opening() override { song_.Opening(); }
    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;

    // After the GET and the song's verdict: true, with the answer moved into *page, when the
    // song was refused as no MIDI body and the answer was such a page.
    bool TakePage(PageAnswer* page);

private:
    MidiBodyFile& song_;
    bool songTaking_ = false;
    bool holding_ = false;
    PageAnswer page_;
};
