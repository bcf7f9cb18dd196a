// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile bytes for the robots.txt rules and the gate that keeps them. The input's first
// line is asked about, as a path and as a URL; the rest is the robots.txt.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crawler/robots/RobotsGate.h"
#include "crawler/robots/RobotsTxt.h"

namespace {

const uint8_t* robotsBytes = nullptr;
size_t robotsLength = 0;

RobotsFetchOutcome AnswerWithTheInput(const char*, unsigned char* buffer, unsigned int capacity,
                                      unsigned int* length)
{
    *length = static_cast<unsigned int>(robotsLength < capacity ? robotsLength : capacity);
    std::memcpy(buffer, robotsBytes, *length);
    return RobotsBody;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t lineLength = newline ? static_cast<size_t>(newline - data) : 0;
    const std::string line(reinterpret_cast<const char*>(data), lineLength);
    robotsBytes = newline ? newline + 1 : data;
    robotsLength = size - (newline ? lineLength + 1 : 0);

    const RobotsRules rules = RobotsRules::Parse(robotsBytes, robotsLength);
    rules.Allows(line.c_str());
    if (!rules.Allows("/robots.txt"))
        std::abort();

    RobotsGate gate(AnswerWithTheInput);
    gate.MayFetch(line.c_str());
    return 0;
}
