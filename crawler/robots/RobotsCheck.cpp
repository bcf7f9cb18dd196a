// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/robots/RobotsCheck.h"

#include <atomic>
#include <memory>

#include "crawler/robots/RobotsGate.h"
#include "fetch/HeldFetches.h"
#include "fetch/HttpGet.h"

namespace {

std::atomic<bool> robotsRead{true};

// The body's first bytes, and the final response's status.
class RobotsReceiver final : public BufferReceiver {
public:
    using BufferReceiver::BufferReceiver;

    bool Opened(const HttpResponse& response) override
    {
        status = response.status;
        return BufferReceiver::Opened(response);
    }

    long status = 0;
};

// A body cut by a time limit still holds rules; any final status but 2xx and 5xx lets
// everything through, as a 4xx does. Its redirects are followed without asking robots.txt.
// A robots.txt fetched ahead is taken as it came.
RobotsFetchOutcome FetchRobotsTxt(const char* url, unsigned char* buffer, unsigned int capacity,
                                  unsigned int* length)
{
    RobotsReceiver receiver(buffer, capacity);
    const std::unique_ptr<HeldFetch> held = TakeHeldFetch(url, HeldFetch::RobotsTxt);
    const HttpOutcome outcome =
        held ? held->HandOn(receiver, nullptr) : GetFollowingRedirects(url, receiver, nullptr, nullptr);
    if (outcome == HttpStopped)
        return RobotsFetchStopped;
    if (!ResponseBegan(outcome))
        return RobotsNotFetched;
    *length = static_cast<unsigned int>(receiver.Length());
    if (receiver.status >= 200 && receiver.status < 300)
        return RobotsBody;
    return receiver.status >= 500 && receiver.status < 600 ? RobotsServerError : RobotsClientError;
}

RobotsGate& Gate()
{
    static RobotsGate gate(FetchRobotsTxt);
    return gate;
}

}  // namespace

bool RobotsPermit(const char* url)
{
    return !robotsRead.load() || Gate().MayFetch(url);
}

int RobotsAllow(const char* url)
{
    if (RobotsPermit(url))
        return 1;
    ShowRobotsExclusion(url);
    return 0;
}

bool RobotsKnown(const char* url, std::string* robotsUrl)
{
    return !robotsRead.load() || Gate().Knows(url, robotsUrl);
}

void ReadRobotsTxt(bool read)
{
    robotsRead.store(read);
}

void RetryRobotsServerErrors()
{
    Gate().ForgetServerErrors();
}
