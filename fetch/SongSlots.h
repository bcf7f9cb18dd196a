// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered slots of the songs on their way into the collection: each song streaming
// into a temporary file (a page's songs downloading side by side, a page URL that answered
// with a song, an archive's members) holds a slot from its start until it is judged or
// dropped, and its file is named by the slot's number, so no two share one.
#pragma once

class SongSlot {
public:
    // Takes the lowest free slot.
    SongSlot();
    ~SongSlot();
    SongSlot(const SongSlot&) = delete;
    SongSlot& operator=(const SongSlot&) = delete;

    int Number() const { return number_; }

private:
    const int number_;
};
