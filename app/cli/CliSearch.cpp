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
    "usage: tunehound-cli search [--no-check] [--no-robots] [--max-passes N] [--connections N] [--resume] URL...\n"
    "       tunehound-cli search [--no-check] [--no-robots] [--max-passes N] [--connections N] --resume\n";

constexpr int WaitPollMilliseconds = 10;

struct SearchOptions {
    bool checkUrls = true;
    bool readRobots = true;
    int maxPasses = 0;   // 0: no limit
    int connections = 0;   // 0: the kept setting
    bool resume = false;
    std::vector<const char*> urls;
};

bool ParseCount(const char* text, long most, int* count)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 1 || value > most)
        return false;
    *count = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, SearchOptions* options)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-check") == 0)
            options->checkUrls = false;
        else if (std::strcmp(argv[i], "--no-robots") == 0)
            options->readRobots = false;
        else if (std::strcmp(argv[i], "--resume") == 0)
            options->resume = true;
        else if (std::strcmp(argv[i], "--max-passes") == 0) {
            if (i + 1 >= argc || !ParseCount(argv[++i], 1000000000, &options->maxPasses))
                return false;
        } else if (std::strcmp(argv[i], "--connections") == 0) {
            if (i + 1 >= argc || !ParseCount(argv[++i], MostConnections, &options->connections))
                return false;
        } else if (std::strncmp(argv[i], "--", 2) == 0)
            return false;
        else
            options->urls.push_back(argv[i]);
    }
    return !options->urls.empty() || options->resume;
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
    SearchOptions options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fputs(searchUsage, stderr);
        return 2;
    }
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
