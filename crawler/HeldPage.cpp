// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/HeldPage.h"

#include "fetch/HttpGet.h"

HeldPage::HeldPage() : page_(PageBufferSize) {}

bool HeldPage::Opened(const HttpResponse& response)
{
    return page_.Opened(response) && answer.Opened(response);
}

bool HeldPage::Take(const unsigned char* bytes, std::size_t length)
{
    const std::vector<unsigned char>& taken = page_.Body();
    switch (answer.Take(taken.data(), taken.size(), bytes, length)) {
    case SongAnswerSwitch::ToPage: return page_.Take(bytes, length);
    case SongAnswerSwitch::ToSong: return true;
    case SongAnswerSwitch::Refused: break;
    }
    return false;
}

HttpOutcome HeldPage::HandOn(HttpReceiver& receiver, HttpOutcome outcome) const
{
    return page_.HandOn(receiver, outcome);
}

void HoldPage(const std::string& key)
{
    Hold(HeldFetch::Page, key, std::make_unique<HeldPage>());
}

std::unique_ptr<HeldFetch> TakeHeldPage(const char* key)
{
    return TakeHeldFetch(key, HeldFetch::Page);
}

// Every held fetch of kind Page is made by HoldPage.
HeldPage& HeldPageOf(HeldFetch& held)
{
    return static_cast<HeldPage&>(*held.body);
}
