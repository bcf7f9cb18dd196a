// SPDX-License-Identifier: GPL-3.0-or-later
// What the room a GET's end makes is used for, within the same event, before the caller
// waiting for a GET is handed its outcome, and what room is left when a caller begins to
// wait: first the GETs that wait for room (the HTTP client's own queue, in the order they
// were started), then each filler, the latest added first: a page's songs, added while the
// page is taken, come before the pages fetched ahead, added for the whole search.
#pragma once

class RoomFiller {
public:
    // Starts what the limits leave room for (RoomForGet); never waits for a GET.
    virtual void FillRoom() = 0;

protected:
    ~RoomFiller() = default;
};

// The filler is asked whenever GETs have ended or a caller begins to wait, until it is removed.
void AddRoomFiller(RoomFiller& filler);
void RemoveRoomFiller(RoomFiller& filler);
