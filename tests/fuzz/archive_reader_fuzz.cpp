// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile bytes for the archive reader: entries and members of any ZIP or LHA, damaged or
// not, are read within their bounds, and a member's file name is taken from any name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ArchiveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<ArchiveReader> reader = OpenArchive(data, size);
    ArchiveEntry entry;
    std::string bytes;
    for (int entries = 0; entries < 1000 && reader->Next(&entry) == ArchiveStep::Entry; ++entries)
        if (!entry.directory)
            reader->Read(1u << 20, &bytes);
    return 0;
}
