// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli search: shows the found list the catalogue restores, with --resume restores
// the search file's lists, adds the URLs as Add URL does, starts the search as Start
// Search does, and returns once the search thread has ended: 0 when the search finished
// or was stopped, 1 when it could not go on (nothing to search, or a directory that
// cannot take the files), 2 for a usage error.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "app/cli/CliArguments.h"
#include "app/cli/CliCommands.h"
#include "app/cli/ConsoleWindow.h"
#include "app/cli/Interrupts.h"
#include "app/settings/SearchSettingsFile.h"
#include "crawler/CrawlLists.h"
#include "crawler/FetchAhead.h"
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
    "      --resume         first takes back the search saved in .tunehound-search\n"
    "      --max-passes=N   stops after N pages\n"
    "      --connections=N  makes up to N (1 to 16) requests at once, for this run, in\n"
    "                       place of the window's 探索の設定 (8 when none is kept)\n"
    "      --no-robots      does not ask the sites' robots.txt\n"
    "      --no-check       adds every URL as typed\n"
    "  -h, --help           prints this help and ends\n";

constexpr int WaitPollMilliseconds = 10;
constexpr long MostPasses = 1000000000;

enum SearchOption { Resume, MaxPasses, Connections, NoRobots, NoCheck };
const std::vector<CliOption> searchOptions = {
    {"resume", 0, nullptr},
    {"max-passes", 0, "N"},
    {"connections", 0, "N"},
    {"no-robots", 0, nullptr},
    {"no-check", 0, nullptr},
};

struct SearchOptions {
    bool checkUrls = true;
    bool readRobots = true;
    int maxPasses = 0;   // 0: no limit
    int connections = 0;   // 0: the kept setting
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

// "" when the option is right, else what is wrong.
std::string TakeOption(const CliArguments::Given& given, SearchOptions* options)
{
    switch (given.option) {
    case Resume: options->resume = true; break;
    case NoRobots: options->readRobots = false; break;
    case NoCheck: options->checkUrls = false; break;
    case MaxPasses: return TakeCount(given, MostPasses, &options->maxPasses);
    case Connections: return TakeCount(given, MostConnections, &options->connections);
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

// The console window, counting the passes: the search thread writes the stock counter
// once per pass, at its end, so the Nth such write is where the stop request goes.
class PassCountingWindow final : public Window {
public:
    explicit PassCountingWindow(int maxPasses) : maxPasses_(maxPasses) {}

    void SetText(int control, const std::string& text) override
    {
        console_.SetText(control, text);
        if (control == IDC_STOCK_COUNT && std::this_thread::get_id() != commandThread_ &&
            ++passes_ == maxPasses_)
            g_searching.store(0);
    }
    std::string GetText(int control) override { return console_.GetText(control); }
    void ResetList(int control) override { console_.ResetList(control); }
    void AddListLine(int control, const std::string& text) override
    {
        console_.AddListLine(control, text);
    }
    int SelectedIndex(int control) override { return console_.SelectedIndex(control); }
    bool IsChecked(int control) override { return console_.IsChecked(control); }
    void SetChecked(int control, bool checked) override { console_.SetChecked(control, checked); }
    void ShowMessage(const std::string& text) override { console_.ShowMessage(text); }
    void ShowStatusAndMessage(const std::string& status, const std::string& text) override
    {
        console_.ShowStatusAndMessage(status, text);
    }
    void Beep(int frequency, int milliseconds) override { console_.Beep(frequency, milliseconds); }

private:
    ConsoleWindow console_;
    const int maxPasses_;
    const std::thread::id commandThread_ = std::this_thread::get_id();
    std::atomic<int> passes_{0};
};

// The first Ctrl-C asks the search to stop; the second ends the process.
void WaitForSearchEnd()
{
    int interrupts = 0;
    while (SearchThreadAlive()) {
        if (!TakeInterrupt(WaitPollMilliseconds))
            continue;
        if (++interrupts >= 2)
            std::_Exit(130);
        RequestSearchStop();
    }
    WaitForSearchThread();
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
    PassCountingWindow window(options.maxPasses);
    SetWindow(&window);
    StartUpProgram();
    RestoreCollection();
    if (options.resume)
        RestoreSearch();
    window.SetChecked(IDC_CHECK_URL, options.checkUrls);
    ReadRobotsTxt(options.readRobots);
    // --connections holds for this run only.
    SetSearchConnections(options.connections ? options.connections : ReadConnectionsSetting());
    for (const char* url : options.urls) {
        window.SetText(IDC_URL_EDIT, url);
        AddUrlFromEdit();
    }
    StartStopSearch();
    const bool started = g_searchHasRun.load() == 1;
    WaitForSearchEnd();
    EndWorkers();
    const bool wentOn = started && g_searchStorageFault.load() == 0;
    ShutdownCleanup();
    SetWindow(nullptr);
    return wentOn ? 0 : 1;
}
