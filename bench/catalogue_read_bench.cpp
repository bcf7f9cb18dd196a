// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a catalogue of 100000 lines at start, nine in ten of whose files are present:
// the found list, the numbering and the memory of saved songs rebuilt from it, and the
// found list shown (to no window). Target: at most 200 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "collect/Catalogue.h"
#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"

namespace {

constexpr int Lines = 100000;

// A directory made once for the run, current while the benchmark runs, removed at exit.
class CatalogueDirectory {
public:
    CatalogueDirectory()
    {
        char pattern[] = "/tmp/tunehound-catalogue-bench-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0)
            std::abort();
        path_ = pattern;
        CaptureWorkingDirectory();
        std::FILE* catalogue = std::fopen(CatalogueFileName, "wb");
        for (int number = 0; number < Lines; ++number) {
            const std::string url = "http://www.example.com/midi/dir" + std::to_string(number % 500) +
                                    "/song" + std::to_string(number) + ".mid";
            std::fprintf(catalogue, "%04d,Song title number %d,%s\r\n", number, number, url.c_str());
            if (number % 10 == 9)
                continue;   // its file is gone
            char name[PathBufferSize];
            SavedFileName(number, url.c_str(), name);
            std::FILE* song = std::fopen(name, "wb");
            std::fputs("MThd", song);
            std::fclose(song);
        }
        std::fclose(catalogue);
    }

    ~CatalogueDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
};

void BM_ReadCatalogueAtStart(benchmark::State& state)
{
    static CatalogueDirectory directory;
    for (auto _ : state) {
        state.PauseTiming();   // at start the lists are empty: nothing to release first
        ResetFoundList();
        ForgetSavedSongs();
        state.ResumeTiming();
        ReadCatalogue();
        ShowFoundList();
    }
    if (FoundCount.load() != Lines - Lines / 10)
        state.SkipWithError("wrong found count");
    state.counters["found"] = FoundCount.load();
}

}  // namespace

BENCHMARK(BM_ReadCatalogueAtStart)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
