// SPDX-License-Identifier: GPL-3.0-or-later
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include "platform/ArchiveReader.h"
#include "platform/TextConvert.h"

namespace {

// libarchive decodes names into the thread's locale: UTF-8 for the length of each call.
class Utf8Locale {
public:
    Utf8Locale()
    {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        previous_ = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    }
    ~Utf8Locale()
    {
        if (previous_)
            uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_;
};

class LibarchiveReader final : public ArchiveReader {
public:
    // The reader takes the locale's charset when it is made.
    LibarchiveReader(const unsigned char* bytes, std::size_t length)
    {
        const Utf8Locale locale;
        archive_ = archive_read_new();
        if (!archive_)
            return;
        archive_read_support_format_zip(archive_);
        archive_read_support_format_lha(archive_);
        // LHA names then come byte for byte, each byte as the character of its value.
        archive_read_set_format_option(archive_, "lha", "hdrcharset", "ISO-8859-1");
        opened_ = archive_read_open_memory(archive_, bytes, length) == ARCHIVE_OK;
    }
    ~LibarchiveReader() override
    {
        if (archive_)
            archive_read_free(archive_);
    }
    LibarchiveReader(const LibarchiveReader&) = delete;
    LibarchiveReader& operator=(const LibarchiveReader&) = delete;

    ArchiveStep Next(ArchiveEntry* entry) override
    {
        if (!opened_)
            return ArchiveStep::Failed;
        const Utf8Locale locale;
        const int result = archive_read_next_header(archive_, &entry_);
        if (result == ARCHIVE_EOF)
            return ArchiveStep::End;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
            return ArchiveStep::Failed;
        TakeName(archive_entry_pathname_utf8(entry_), archive_entry_pathname(entry_), entry);
        entry->directory = archive_entry_filetype(entry_) == AE_IFDIR;
        return ArchiveStep::Entry;
    }

    MemberData Read(std::size_t limit, std::string* bytes) override
    {
        bytes->clear();
        if (archive_entry_is_encrypted(entry_))
            return MemberData::Unreadable;
        const Utf8Locale locale;
        char piece[65536];
        for (;;) {
            const la_ssize_t read = archive_read_data(archive_, piece, sizeof piece);
            if (read == 0)
                return MemberData::Read;
            if (read < 0)
                return MemberData::Unreadable;
            if (static_cast<std::size_t>(read) > limit - bytes->size())
                return MemberData::TooLarge;
            bytes->append(piece, static_cast<std::size_t>(read));
        }
    }

private:
    // A ZIP name comes as stored, or in UTF-8 when flagged so (general purpose bit 11, or
    // its Unicode path field); its UTF-8 form exists only when it is valid UTF-8. An LHA
    // name comes decoded as ISO-8859-1, which gives its stored bytes back.
    void TakeName(const char* utf8, const char* stored, ArchiveEntry* entry) const
    {
        entry->nameIsUtf8 = false;
        if (!utf8) {
            entry->name = stored ? stored : "";
            return;
        }
        if (archive_format(archive_) == ARCHIVE_FORMAT_LHA && EncodeExactly("ISO-8859-1", utf8, &entry->name) &&
            entry->name != utf8)
            return;
        entry->name = utf8;
        entry->nameIsUtf8 = true;
    }

    archive* archive_ = nullptr;
    archive_entry* entry_ = nullptr;
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<ArchiveReader> OpenArchive(const unsigned char* bytes, std::size_t length)
{
    return std::make_unique<LibarchiveReader>(bytes, length);
}
