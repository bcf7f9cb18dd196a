// SPDX-License-Identifier: GPL-3.0-or-later
// The responses of GETs made before their turn, kept by key until taken: at most
// MostHeldFetches of them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fetch/AheadGet.h"

// The most responses held at once.
constexpr int MostHeldFetches = 16;

// What a GET made ahead keeps of its response until its turn.
class HeldBody : public HttpReceiver {
public:
    virtual ~HeldBody() = default;
    void Opening() override {}
    // Gives receiver the response (Opened, then the body) of a GET that ended with outcome,
    // and how the GET would have ended with receiver taking it.
    virtual HttpOutcome HandOn(HttpReceiver& receiver, HttpOutcome outcome) const = 0;
};

// A response kept in memory up to capacity bytes of its body (the rest declined).
class HeldResponse final : public HeldBody {
public:
    explicit HeldResponse(std::size_t capacity) : capacity_(capacity) {}

    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;
    HttpOutcome HandOn(HttpReceiver& receiver, HttpOutcome outcome) const override;

    // The body's bytes kept so far.
    const std::vector<unsigned char>& Body() const { return body_; }

private:
    const std::size_t capacity_;
    long status_ = 0;
    std::string finalUrl_;
    std::string contentType_;
    std::string location_;
    std::string disposition_;
    std::string refresh_;
    std::vector<unsigned char> body_;
};

// A GET made ahead, keyed by the stock entry's text (or the robots.txt URL), and what it
// has brought.
struct HeldFetch {
    enum Kind { Page, RobotsTxt };

    HeldFetch(Kind kind, const std::string& key, std::unique_ptr<HeldBody> body)
        : kind(kind), key(key), body(std::move(body)), get(this->key.c_str(), *this->body)
    {
    }

    // Finishes the GET without status texts and hands its response on to receiver.
    HttpOutcome HandOn(HttpReceiver& receiver, HopCheck mayFollow);

    const Kind kind;
    const std::string key;
    const std::unique_ptr<HeldBody> body;
    AheadGet get;
};

// Starts the GET of key into body and holds it.
void Hold(HeldFetch::Kind kind, const std::string& key, std::unique_ptr<HeldBody> body);
// Whether a fetch of key is held.
bool IsHeld(const std::string& key, HeldFetch::Kind kind);
// Whether a fetch of key is held and answered (AheadGet::Answered).
bool IsHeldAndAnswered(const std::string& key, HeldFetch::Kind kind);
// How many fetches are held.
std::size_t HeldCount();
// Drops the oldest held fetch whose key is not one of kept, ending its GET; false when
// every held key is kept.
bool DropOldestHeldExcept(const std::vector<std::string>& kept);

// The held fetch of key, taken out of the cache; null when there is none.
std::unique_ptr<HeldFetch> TakeHeldFetch(const char* key, HeldFetch::Kind kind);

// Drops every held fetch, ending the GETs that still run (at the end of a search, and
// when the lists are emptied).
void DropHeldFetches();
