// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli search: shows the found list the catalogue restores, with --resume restores
// the search file's lists, adds the URLs as Add URL does, starts the search as Start
// Search does, and once the search thread has ended prints the summary line and returns:
// 0 when the search ran to its end or was stopped, 1 when it could not go on (nothing to
// search, a directory that cannot take the files) or read no page at all, 2 for a usage
// error.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "app/cli/CliArguments.h"
#include "app/cli/CliCommands.h"
#include "app/cli/Interrupts.h"
#include "app/cli/SearchConsole.h"
#include "app/settings/SearchSettingsFile.h"
#include "collect/FoundList.h"
#include "crawler/CrawlLists.h"
#include "crawler/FetchAhead.h"
#include "crawler/PageFetch.h"
#include "crawler/robots/RobotsCheck.h"
#include "crawler/SearchFile.h"
#include "crawler/SearchLoop.h"

namespace {

const char searchUsage[] =
    "usage: tunehound-cli search [OPTION...] URL...\n"
    "       tunehound-cli search [OPTION...] --resume [URL...]\n"
    "\n"
    "Crawls the web from the URLs page after page, saving every MIDI file found into the\n"
    "current directory and cataloguing it in DownloadList.txt, until no URL is left or\n"
    "Ctrl-C stops it.\n"
    "\n"
    "      --resume           first takes back the search saved in .tunehound-search\n"
    "      --max-passes=N     stops after N pages\n"
    "      --connections=N    makes up to N (1 to 16) requests at once, for this run, in\n"
    "                         place of the window's 探索の設定 (8 when none is kept)\n"
    "      --proxy=HOST:PORT  goes through the HTTP proxy at HOST:PORT (https too, by\n"
    "                         CONNECT), for this run, in place of the window's 探索の設定\n"
    "      --no-proxy         goes to every site directly, for this run\n"
    "      --no-robots        does not ask the sites' robots.txt\n"
    "      --no-check         adds every URL as typed\n"
    "  -h, --help             prints this help and ends\n";

constexpr int WaitPollMilliseconds = 10;
constexpr long MostPasses = 1000000000;

enum SearchOption { Resume, MaxPasses, Connections, Proxy, NoProxy, NoRobots, NoCheck };
const std::vector<CliOption> searchOptions = {
    {"resume", 0, nullptr},
    {"max-passes", 0, "N"},
    {"connections", 0, "N"},
    {"proxy", 0, "HOST:PORT"},
    {"no-proxy", 0, nullptr},
    {"no-robots", 0, nullptr},
    {"no-check", 0, nullptr},
};

struct SearchOptions {
    bool checkUrls = true;
    bool readRobots = true;
    int maxPasses = 0;   // 0: no limit
    int connections = 0;   // 0: the kept setting
    bool proxyGiven = false;   // false: the kept setting
    ProxySetting proxy;
    bool resume = false;
    std::vector<const char*> urls;
};

// "" when value is a count of 1 to most, else what is wrong with it.
std::string TakeCount(const CliArguments::Given& given, long most, int* count)
{
    if (ReadCount(given.value, most, count))
        return "";
    return std::string("--") + searchOptions[static_cast<std::size_t>(given.option)].longName +
           " takes a number from 1 to " + std::to_string(most) + ", not " + given.value;
}

// "" unless --proxy or --no-proxy was given before.
std::string TakeProxySetting(const ProxySetting& setting, SearchOptions* options)
{
    if (options->proxyGiven)
        return "--proxy and --no-proxy go one at a time";
    options->proxyGiven = true;
    options->proxy = setting;
    return "";
}

std::string TakeProxy(const char* hostPort, SearchOptions* options)
{
    if (!IsProxyHostPort(hostPort))
        return std::string("--proxy takes HOST:PORT, not ") + hostPort;
    return TakeProxySetting({ProxyChoice::Given, hostPort}, options);
}

// "" when the option is right, else what is wrong.
std::string TakeOption(const CliArguments::Given& given, SearchOptions* options)
{
    switch (given.option) {
    case Resume: options->resume = true; break;
    case NoRobots: options->readRobots = false; break;
    case NoCheck: options->checkUrls = false; break;
    case MaxPasses: return TakeCount(given, MostPasses, &options->maxPasses);
    case Connections: return TakeCount(given, MostConnections, &options->connections);
    case Proxy: return TakeProxy(given.value, options);
    case NoProxy: return TakeProxySetting({ProxyChoice::None, ""}, options);
    }
    return "";
}

std::string ReadSearchOptions(const CliArguments& arguments, SearchOptions* options)
{
    for (const CliArguments::Given& given : arguments.given) {
        const std::string error = TakeOption(given, options);
        if (!error.empty())
            return error;
    }
    for (int i = 0; i < arguments.OperandCount(); ++i)
        options->urls.push_back(arguments.operands[static_cast<std::size_t>(i)]);
    return options->urls.empty() && !options->resume ? "no URL given" : "";
}

// The first interrupt asks the search to stop; the second ends the process.
void WaitForSearchEnd()
{
    int interrupts = 0;
    while (SearchThreadAlive()) {
        const int signal = TakeInterrupt(WaitPollMilliseconds);
        if (signal == 0)
            continue;
        if (++interrupts >= 2)
            EndAtInterrupt(signal);
        RequestSearchStop();
    }
    WaitForSearchThread();
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int RunSearchCommand(int argc, char** argv)
{
    const CliArguments arguments = ReadCliArguments(argc, argv, searchOptions, false);
    const int end = HelpOrUsageError(arguments, searchUsage);
    if (end >= 0)
        return end;
    SearchOptions options;
    const std::string error = ReadSearchOptions(arguments, &options);
    if (!error.empty())
        return UsageError(error, searchUsage);
    BlockInterrupts();
    SearchConsole window(options.maxPasses);
    SetWindow(&window);
    StartUpProgram();
    RestoreCollection();
    if (options.resume)
        RestoreSearch();
    window.SetChecked(IDC_CHECK_URL, options.checkUrls);
    ReadRobotsTxt(options.readRobots);
    // --connections, --proxy and --no-proxy hold for this run only.
    SetSearchConnections(options.connections ? options.connections : ReadConnectionsSetting());
    ApplyProxySetting(options.proxyGiven ? options.proxy : ReadProxySetting());
    for (const char* url : options.urls) {
        window.SetText(IDC_URL_EDIT, url);
        AddUrlFromEdit();
    }
    const int songsBefore = FoundCount.load();
    const int pagesBefore = PagesAnswered.load();
    const auto start = std::chrono::steady_clock::now();
    StartStopSearch();
    const bool started = g_searchHasRun.load() == 1;
    WaitForSearchEnd();
    EndWorkers();
    const SearchFigures figures = {PagesAnswered.load() - pagesBefore, FoundCount.load() - songsBefore, window.HeldSongs(),
                                   window.FailedGets(), SecondsSince(start)};
    const bool stopped = window.GetText(IDC_STATUS) == "停止しました。";
    const bool wentOn = started && g_searchStorageFault.load() == 0 && (figures.pages > 0 || stopped);
    ShutdownCleanup();
    SetWindow(nullptr);
    std::printf("%s\n", SummaryLine(figures).c_str());
    std::fflush(stdout);
    return wentOn ? 0 : 1;
}
