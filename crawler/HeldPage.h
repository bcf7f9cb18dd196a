// SPDX-License-Identifier: GPL-3.0-or-later
// A page fetched ahead, as it is held until its turn: its response kept in memory up to a
// page's bytes, or, when the answer is a song, streamed whole into a song's file, as a
// fetch made at the turn would take it.
#pragma once

#include <memory>

#include "crawler/SongAnswer.h"
#include "fetch/HeldFetches.h"

class HeldPage final : public HeldBody {
public:
    HeldPage();

    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;
    // Hands the page on; an answer that is a song is the caller's to take from answer.
    HttpOutcome HandOn(HttpReceiver& receiver, HttpOutcome outcome) const override;

    SongAnswerSwitch answer;

private:
    HeldResponse page_;
};

// Starts the GET of the stock entry's text key ahead, held as a HeldPage.
void HoldPage(const std::string& key);
// The held page of key, taken out of the cache with its GET; null when there is none.
std::unique_ptr<HeldFetch> TakeHeldPage(const char* key);
// The page a held fetch of TakeHeldPage keeps.
HeldPage& HeldPageOf(HeldFetch& held);
