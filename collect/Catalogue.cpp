// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/Catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

#include "collect/CatalogueLine.h"
#include "collect/DirectoryFiles.h"
#include "collect/DisplayTitle.h"
#include "collect/FoundList.h"
#include "collect/NumberedSave.h"
#include "collect/RegularFile.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"
#include "platform/Window.h"

namespace {

// Feeds the catalogue's bytes to reader; a catalogue that is not a regular file (a
// directory, a pipe that would never end) is read as empty.
void FeedCatalogue(CatalogueLineReader* reader)
{
    RegularFile file(CatalogueFileName);
    if (!file.IsOpen())
        return;
    file.ReadPieces(SIZE_MAX, [reader](const char* piece, std::size_t length) {
        reader->Feed(piece, length);
        return true;
    });
    reader->Finish();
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
        titles.push_back(DecodeUnknownText(FoundAt(i).title));
    Window& window = ActiveWindow();
    window.ReplaceList(IDC_FOUND_LIST, std::move(titles));
    if (count > 0)
        window.SetText(IDC_FOUND_COUNT, std::to_string(count));
}
