// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch/HeldFetches.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "fetch/HttpGet.h"

namespace {

// Oldest first. The search thread fills and takes; emptying the lists drops.
std::mutex heldLock;
std::deque<std::unique_ptr<HeldFetch>> heldFetches;

}  // namespace

bool HeldResponse::Opened(const HttpResponse& response)
{
    status_ = response.status;
    finalUrl_ = response.finalUrl;
    contentType_ = response.contentType;
    location_ = response.location;
    disposition_ = response.contentDisposition;
    refresh_ = response.refresh;
    body_.clear();
    return true;
}

bool HeldResponse::Take(const unsigned char* bytes, std::size_t length)
{
    const std::size_t room = capacity_ - body_.size();
    const std::size_t taken = length < room ? length : room;
    body_.insert(body_.end(), bytes, bytes + taken);
    return taken == length;
}

HttpOutcome HeldResponse::HandOn(HttpReceiver& receiver, HttpOutcome outcome) const
{
    if (!ResponseBegan(outcome))
        return outcome;
    const HttpResponse response = {status_, finalUrl_.c_str(), contentType_.c_str(), location_.c_str(),
                                   disposition_.c_str(), refresh_.c_str()};
    if (!receiver.Opened(response))
        return HttpDeclined;
    if (!body_.empty() && !receiver.Take(body_.data(), body_.size()))
        return HttpDeclined;
    return outcome;
}

HttpOutcome HeldFetch::HandOn(HttpReceiver& receiver, HopCheck mayFollow)
{
    receiver.Opening();
    return body->HandOn(receiver, get.Finish(mayFollow, nullptr));
}

void Hold(HeldFetch::Kind kind, const std::string& key, std::unique_ptr<HeldBody> body)
{
    auto held = std::make_unique<HeldFetch>(kind, key, std::move(body));
    std::lock_guard<std::mutex> guard(heldLock);
    heldFetches.push_back(std::move(held));
}

bool IsHeld(const std::string& key, HeldFetch::Kind kind)
{
    std::lock_guard<std::mutex> guard(heldLock);
    return std::any_of(heldFetches.begin(), heldFetches.end(), [&](const std::unique_ptr<HeldFetch>& held) {
        return held->kind == kind && held->key == key;
    });
}

bool IsHeldAndAnswered(const std::string& key, HeldFetch::Kind kind)
{
    std::lock_guard<std::mutex> guard(heldLock);
    return std::any_of(heldFetches.begin(), heldFetches.end(), [&](const std::unique_ptr<HeldFetch>& held) {
        return held->kind == kind && held->key == key && held->get.Answered();
    });
}

std::size_t HeldCount()
{
    std::lock_guard<std::mutex> guard(heldLock);
    return heldFetches.size();
}

bool DropOldestHeldExcept(const std::vector<std::string>& kept)
{
    std::unique_ptr<HeldFetch> dropped;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        const auto oldest = std::find_if(heldFetches.begin(), heldFetches.end(), [&](const std::unique_ptr<HeldFetch>& held) {
            return std::find(kept.begin(), kept.end(), held->key) == kept.end();
        });
        if (oldest == heldFetches.end())
            return false;
        dropped = std::move(*oldest);
        heldFetches.erase(oldest);
    }
    return true;
}

std::unique_ptr<HeldFetch> TakeHeldFetch(const char* key, HeldFetch::Kind kind)
{
    std::lock_guard<std::mutex> guard(heldLock);
    for (auto held = heldFetches.begin(); held != heldFetches.end(); ++held) {
        if ((*held)->kind == kind && (*held)->key == key) {
            std::unique_ptr<HeldFetch> taken = std::move(*held);
            heldFetches.erase(held);
            return taken;
        }
    }
    return nullptr;
}

void DropHeldFetches()
{
    std::deque<std::unique_ptr<HeldFetch>> dropped;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        dropped.swap(heldFetches);
    }
}
