// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the files the program keeps and reads back (the catalogue, the search file, the
// saved songs): regular files only. The name is looked at before it is opened, and opened
// without waiting for a writer, so a FIFO or a device never holds the reader; what was
// opened is checked again.
#pragma once

#include <cstddef>

class RegularFile {
public:
    explicit RegularFile(const char* path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False when the path names no regular file that could be opened.
    bool IsOpen() const { return file_ >= 0; }
    // Nothing at the path at all.
    bool Missing() const { return missing_; }
    // Its size when it was opened.
    std::size_t Size() const { return size_; }

    // Hands take(bytes, length) the file's bytes piece by piece, up to most bytes, until the
    // end of the file or until take returns false. False when a read fails.
    template <class Take>
    bool ReadPieces(std::size_t most, Take take)
    {
        char piece[65536];
        for (std::size_t read = 0; read < most;) {
            const std::size_t wanted = most - read < sizeof piece ? most - read : sizeof piece;
            const long got = ReadSome(piece, wanted);
            if (got < 0)
                return false;
            if (got == 0 || !take(piece, static_cast<std::size_t>(got)))
                return true;
            read += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    long ReadSome(char* buffer, std::size_t size);   // -1 on error, 0 at the end

    int file_ = -1;
    bool missing_ = false;
    std::size_t size_ = 0;
};
