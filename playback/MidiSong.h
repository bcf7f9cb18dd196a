// Loading a Standard MIDI File into a list of timed events.
#pragma once

#include <vector>

constexpr int MidiFileBufferSize = 262144;
constexpr int EventListSlots = 65536;
constexpr int EventDataSize = 256;

// Every file to be played is read into this buffer, merged in place and parsed from it.
extern unsigned char MidiFileBuffer[MidiFileBufferSize];

// Status byte of the last event parsed, kept across loads.
extern unsigned char g_runningStatus;

// Reads at most MidiFileBufferSize bytes of the file at path into buffer; returns the
// number read, or 0 (after ShowError(102)) when it cannot be opened or is not a regular
// file (a FIFO, a device or a directory is refused without being waited on).
int ReadMidiFile(const char* path, unsigned char* buffer);

class CMidiEvent {
public:
    explicit CMidiEvent(int delta);

    // Microseconds per quarter note a Set Tempo event gives; 0 for any other event.
    int TempoMicroseconds() const;

    int kind = 0;       // status with the channel bits cleared, or 0xF0, 0xF7, 0xFF
    int delta = 0;      // ticks since the previous event of the list
    int note = 0;
    int velocity = 0;
    int channel = 0;
    int program = 0;
    int length = 0;     // bytes of the event, status byte included
    long long time = 0; // nanoseconds from the song's first event, set by TimeEvents
    // The status in force, then the length - 1 bytes after it; only the status when the
    // event is longer than the block. Bytes past those are not set.
    unsigned char data[EventDataSize];
};

class CEventList {
public:
    CEventList(const unsigned char* data, int size);
    virtual ~CEventList();
    CEventList(const CEventList&) = delete;
    CEventList& operator=(const CEventList&) = delete;

    int count = 0;
    CMidiEvent** items = nullptr;   // EventListSlots pointers, the first count in use
    const unsigned char* data = nullptr;
    int cursor = 0;
    int size = 0;
    int tempo;                      // microseconds per quarter note the song starts at:
                                    // its first Set Tempo's, DefaultTempo without one
    int playPosition = 0;           // next event to send; advanced by the player

private:
    enum class Decoded { Event, NotStatus, Truncated };

    bool AddEvent();
    bool ReadDelta(int* delta);
    bool ParseEvent(CMidiEvent* event);
    Decoded DecodeEvent(CMidiEvent* event, unsigned char status);
    int ExclusiveLength() const;
    void StoreEventBytes(CMidiEvent* event, unsigned char status);

    bool tempoRead_ = false;
    std::vector<CMidiEvent> events_;   // reserved for the most the track can hold, so items stay valid
};

class CMidiSong {
public:
    CMidiSong(unsigned char* buffer, int size);
    ~CMidiSong();
    CMidiSong(const CMidiSong&) = delete;
    CMidiSong& operator=(const CMidiSong&) = delete;

    // Zeroes every delta before the first note-on.
    void TrimLeadingDeltas();

    // Sets each event's time from its tick, counted from the first event's (whatever that
    // one's delta), over the tempo map: every Set Tempo holds from its own tick on.
    void TimeEvents();

    unsigned char* buffer = nullptr;
    CEventList* eventList = nullptr;   // null when the load failed
    int size = 0;
    int cursor = 0;
    int division = 0;                  // the header's word as read, 0 to 65535: ticks per
                                       // quarter note, or time code (TickClock)
private:
    bool ReadHeader();
    void SkipTrackHeader();
    void BuildEventList();
};
