// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a Standard MIDI File into a list of timed events.
#pragma once

#include <memory>
#include <vector>

#include "playback/MidiFileBytes.h"

// Status byte of the last event parsed, kept across loads.
extern unsigned char g_runningStatus;

// The whole file at path. Nothing, after a message, when it cannot be opened or is not a
// regular file (ShowError(102); a FIFO, a device or a directory is refused without being
// waited on) or when it holds more than MidiFileMostBytes bytes (ShowError(0)).
MidiFileBytes ReadMidiFile(const char* path);

class CMidiEvent {
public:
    explicit CMidiEvent(int delta);

    // Microseconds per quarter note a Set Tempo event gives; 0 for any other event.
    int TempoMicroseconds() const;

    bool IsEndOfTrack() const { return kind == 0xFF && dataSize >= 2 && data[1] == 0x2F; }

    int kind = 0;       // status with the channel bits cleared, or 0xF0, 0xF7, 0xFF
    int delta = 0;      // ticks since the previous event of the list
    int note = 0;
    int velocity = 0;
    int channel = 0;
    int program = 0;
    int length = 0;     // bytes of the event in the file, status byte included
    int dataSize = 0;   // bytes at data
    long long time = 0; // nanoseconds from the song's first event, set by TimeEvents
    // In the list's byte store: the status in force, then the bytes after it in the file;
    // an F0 event leaves out the length after its F0, so that its bytes are the message.
    const unsigned char* data = nullptr;
};

class CEventList {
public:
    CEventList(const unsigned char* data, int size);
    CEventList(const CEventList&) = delete;
    CEventList& operator=(const CEventList&) = delete;

    int Count() const { return static_cast<int>(events.size()); }

    std::vector<CMidiEvent> events;   // in file order
    const unsigned char* data = nullptr;
    int cursor = 0;
    int size = 0;
    int tempo;                        // microseconds per quarter note the song starts at:
                                      // its first Set Tempo's, DefaultTempo without one
    int playPosition = 0;             // next event to send; advanced by the player

private:
    enum class Decoded { Event, NotStatus, Truncated };

    bool AddEvent();
    bool ReadDelta(int* delta);
    bool ParseEvent(CMidiEvent* event);
    Decoded DecodeEvent(CMidiEvent* event, unsigned char status);
    int ExclusiveLength() const;
    int ExclusiveMessageStart(int end) const;
    void StoreEventBytes(CMidiEvent* event, unsigned char status);

    bool tempoRead_ = false;
    // Every event's bytes, one after another, in room for the track's size: no event
    // keeps more bytes than it takes of the track, so the store never holds more than
    // the bytes parsed.
    std::unique_ptr<unsigned char[]> bytes_;
    int bytesStored_ = 0;
};

class CMidiSong {
public:
    explicit CMidiSong(MidiFileBytes file);
    ~CMidiSong();
    CMidiSong(const CMidiSong&) = delete;
    CMidiSong& operator=(const CMidiSong&) = delete;

    // Zeroes every delta before the first note-on.
    void TrimLeadingDeltas();

    // Sets each event's time from its tick, counted from the first event's (whatever that
    // one's delta), over the tempo map: every Set Tempo holds from its own tick on.
    void TimeEvents();

    MidiFileBytes file;                // as read; merged to one track when it had more
    CEventList* eventList = nullptr;   // null when the load failed
    int cursor = 0;
    int division = 0;                  // the header's word as read, 0 to 65535: ticks per
                                       // quarter note, or time code (TickClock)
private:
    int Size() const { return static_cast<int>(file.size()); }
    bool ReadHeader();
    void SkipTrackHeader();
    void BuildEventList();
};
