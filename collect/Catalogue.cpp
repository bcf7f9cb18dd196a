#include "collect/Catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "collect/CatalogueLine.h"
#include "collect/DirectoryFiles.h"
#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "collect/NumberedSave.h"
#include "collect/SavedSongs.h"
#include "platform/Window.h"

const char CatalogueFileName[] = "DownloadList.txt";

namespace {

// Feeds the catalogue's bytes to reader; a catalogue that is not a regular file (a
// directory, a pipe that would never end) is read as empty.
void FeedCatalogue(CatalogueLineReader* reader)
{
    const int file = open(CatalogueFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return;
    struct stat status = {};
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        char piece[65536];
        for (;;) {
            const ssize_t got = read(file, piece, sizeof piece);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            reader->Feed(piece, static_cast<std::size_t>(got));
        }
        reader->Finish();
    }
    close(file);
}

}  // namespace

void ReadCatalogue()
{
    ResetFoundList();
    ForgetSavedSongs();
    int highest = -1;
    const DirectoryFiles files(WorkingDirectory[0] ? WorkingDirectory : ".");
    CatalogueLineReader reader([&](const CatalogueLine& line) {
        if (line.number > highest)
            highest = line.number;
        char name[PathBufferSize];
        SavedFileName(line.number, line.url, name);
        if (files.HoldsRegularFile(name))
            AddFound(line.number, line.url, line.title);
    });
    FeedCatalogue(&reader);
    HoldCataloguedSongs(FoundCount.load());
    ContinueNumbersAfter(highest);
}

void ShowFoundList()
{
    const int count = FoundCount.load(std::memory_order_acquire);
    std::vector<std::string> titles;
    titles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        titles.emplace_back(FoundAt(i).title);
    Window& window = ActiveWindow();
    window.ReplaceList(IDC_FOUND_LIST, std::move(titles));
    if (count > 0)
        window.SetText(IDC_FOUND_COUNT, std::to_string(count));
}
