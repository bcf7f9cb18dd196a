// SPDX-License-Identifier: GPL-3.0-or-later
// The robots.txt question asked before every request of a crawl, on an origin whose rules
// are kept: a few hundred ordinary rules, and rules written to make a matcher backtrack.
// Then the parse of a robots.txt of the whole parsed size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crawler/robots/RobotsGate.h"
#include "crawler/robots/RobotsTxt.h"

namespace {

std::string servedRobots;

RobotsFetchOutcome ServeRobots(const char*, unsigned char* buffer, unsigned int capacity,
                               unsigned int* length)
{
    *length = static_cast<unsigned int>(std::min<size_t>(servedRobots.size(), capacity));
    std::memcpy(buffer, servedRobots.data(), *length);
    return RobotsBody;
}

// 300 rules of the kinds large sites write: directories, files, queries, wildcards.
std::string OrdinaryRobots()
{
    std::string robots = "User-agent: *\n";
    for (int i = 0; i < 75; ++i) {
        const std::string n = std::to_string(i);
        robots += "Disallow: /members/" + n + "/private/\n";
        robots += "Allow: /members/" + n + "/private/songs/\n";
        robots += "Disallow: /*/print" + n + "$\n";
        robots += "Disallow: /cgi-bin/*.cgi?session=" + n + "\n";
    }
    return robots;
}

std::vector<std::string> OrdinaryUrls()
{
    std::vector<std::string> urls;
    for (int i = 0; i < 1024; ++i) {
        const std::string n = std::to_string(i % 100);
        const char* const paths[] = {"/private/index.html", "/private/songs/a.mid", "/print",
                                     "/midi/song.mid?x=1"};
        urls.push_back("http://www.example.com/members/" + n + paths[i % 4]);
    }
    return urls;
}

void RunLookups(benchmark::State& state, const std::vector<std::string>& urls)
{
    RobotsGate gate(ServeRobots);
    gate.MayFetch(urls[0].c_str());   // the one fetch; every question after it is a lookup
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gate.MayFetch(urls[next].c_str()));
        next = (next + 1) % urls.size();
    }
}

void BM_KeptOriginOrdinaryRules(benchmark::State& state)
{
    servedRobots = OrdinaryRobots();
    const std::vector<std::string> urls = OrdinaryUrls();
    RobotsGate gate(ServeRobots);
    if (gate.MayFetch("http://www.example.com/members/7/private/x.html") ||
        !gate.MayFetch("http://www.example.com/members/7/private/songs/a.mid"))
        state.SkipWithError("the rules do not read as written");
    RunLookups(state, urls);
}
BENCHMARK(BM_KeptOriginOrdinaryRules)->Unit(benchmark::kNanosecond);

// 300 rules of thirty wildcards each, none matching a path of 250 bytes that almost fits.
void BM_KeptOriginHostileRules(benchmark::State& state)
{
    servedRobots = "User-agent: *\n";
    for (int i = 0; i < 300; ++i) {
        servedRobots += "Disallow: /";
        for (int star = 0; star < 30; ++star)
            servedRobots += "*a";
        servedRobots += "*b" + std::to_string(i) + "\n";
    }
    const std::vector<std::string> urls = {"http://host/" + std::string(250, 'a')};
    RobotsGate gate(ServeRobots);
    if (!gate.MayFetch(urls[0].c_str()) || gate.MayFetch((urls[0] + "b7").c_str()))
        state.SkipWithError("the rules do not read as written");
    RunLookups(state, urls);
}
BENCHMARK(BM_KeptOriginHostileRules)->Unit(benchmark::kMicrosecond);

void BM_ParseWholeParsedSize(benchmark::State& state)
{
    std::string robots = "User-agent: tunehound\n";
    for (int i = 0; robots.size() < RobotsTxtParseLimit; ++i)
        robots += "Disallow: /archive/" + std::to_string(i) + "/*.html$\n";
    for (auto _ : state) {
        const RobotsRules rules =
            RobotsRules::Parse(reinterpret_cast<const unsigned char*>(robots.data()), robots.size());
        benchmark::DoNotOptimize(rules.Allows("/archive/12/a.html"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * RobotsTxtParseLimit);
}
BENCHMARK(BM_ParseWholeParsedSize)->Unit(benchmark::kMillisecond);

}  // namespace
