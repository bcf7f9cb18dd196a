// Reading a saved file, checking its headers, merging it to one track when needed, and
// parsing that track into timed events. Every read stays inside the bytes read.
#include "playback/MidiSong.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "playback/TickClock.h"
#include "playback/TrackMerge.h"
#include "playback/VarLen.h"
#include "textutil/ShowError.h"

constexpr int FileHeaderSize = 14;
constexpr int TrackDataOffset = 22;

unsigned char MidiFileBuffer[MidiFileBufferSize];
unsigned char g_runningStatus = 0;

// The name is looked at before it is opened, and opened without waiting for a writer, so
// a FIFO or a device never holds the player; what was opened is checked again.
static int OpenRegularFile(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    int file = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file >= 0 && (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(file);
        return -1;
    }
    return file;
}

int ReadMidiFile(const char* path, unsigned char* buffer)
{
    int file = OpenRegularFile(path);
    if (file < 0) {
        ShowError(102);
        return 0;
    }
    int count = 0;
    while (count < MidiFileBufferSize) {
        ssize_t got = read(file, buffer + count, static_cast<size_t>(MidiFileBufferSize - count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += static_cast<int>(got);
    }
    close(file);
    return count;
}

CMidiEvent::CMidiEvent(int delta) : delta(delta) {}

int CMidiEvent::TempoMicroseconds() const
{
    if (kind != 0xFF || length != 6 || data[1] != 0x51)
        return 0;
    return data[3] << 16 | data[4] << 8 | data[5];
}

// Every event takes at least two bytes (a delta and a byte after the status in force), so
// the events of a track fit in the room this gives; reserving it keeps every item in place.
static int MostEventsIn(int size)
{
    if (size <= 0) return 0;
    int most = size / 2 + 1;
    return most < EventListSlots ? most : EventListSlots;
}

CEventList::CEventList(const unsigned char* data, int size)
    : items(new CMidiEvent*[EventListSlots]), data(data), size(size), tempo(DefaultTempo)
{
    events_.reserve(MostEventsIn(size));
    while (cursor < size && AddEvent()) {
    }
}

CEventList::~CEventList() { delete[] items; }

// A list that has no room left is cut there, with the generic message.
bool CEventList::AddEvent()
{
    int delta = 0;
    if (count == EventListSlots || !ReadDelta(&delta)) {
        ShowError(0);
        return false;
    }
    events_.emplace_back(delta);
    CMidiEvent* event = &events_.back();
    if (!ParseEvent(event)) {
        events_.pop_back();
        return false;
    }
    items[count++] = event;
    return true;
}

bool CEventList::ReadDelta(int* delta) { return ReadVarLen(data, size, &cursor, delta); }

bool CEventList::ParseEvent(CMidiEvent* event)
{
    if (cursor >= size) {
        ShowError(0);
        return false;
    }
    unsigned char status = data[cursor];
    Decoded decoded = DecodeEvent(event, status);
    if (decoded == Decoded::NotStatus) {
        // The delta's last byte stands where the status would, so lengths and offsets
        // hold for both forms.
        --cursor;
        status = g_runningStatus;
        decoded = DecodeEvent(event, status);
    }
    if (decoded != Decoded::Event) {
        ShowError(0);
        return false;
    }
    cursor += event->length;
    g_runningStatus = status;
    return true;
}

CEventList::Decoded CEventList::DecodeEvent(CMidiEvent* event, unsigned char status)
{
    int length = 0;
    int kind = status;
    if (status >= 0x80 && status <= 0xEF) {
        kind = status & 0xF0;
        length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    } else if (status == 0xF0) {
        length = ExclusiveLength();
    } else if (status == 0xF7) {
        length = size - cursor >= 2 ? 2 + data[cursor + 1] : -1;
    } else if (status == 0xFF) {
        length = MetaEventLength(data, size, cursor);
    } else {
        return Decoded::NotStatus;
    }
    if (length < 0 || length > size - cursor) return Decoded::Truncated;
    event->kind = kind;
    event->length = length;
    StoreEventBytes(event, status);
    // The song starts at its first tempo; a Set Tempo of 0 microseconds gives none.
    int eventTempo = event->TempoMicroseconds();
    if (!tempoRead_ && eventTempo > 0) {
        tempo = eventTempo;
        tempoRead_ = true;
    }
    return Decoded::Event;
}

// Bytes from the cursor through the first F7 at or after it, or -1 when none is left.
int CEventList::ExclusiveLength() const
{
    const void* found = std::memchr(data + cursor, 0xF7, size - cursor);
    if (!found) return -1;
    return static_cast<int>(static_cast<const unsigned char*>(found) - (data + cursor)) + 1;
}

// An event too long for its data block keeps only its status byte there.
void CEventList::StoreEventBytes(CMidiEvent* event, unsigned char status)
{
    event->data[0] = status;
    if (event->length > EventDataSize) {
        ShowError(111);
        return;
    }
    std::memcpy(event->data + 1, data + cursor + 1, event->length - 1);
    if (event->kind == 0x80 || event->kind == 0x90) {
        event->channel = status & 0x0F;
        event->note = event->data[1];
        event->velocity = event->data[2];
    } else if (event->kind == 0xC0) {
        event->channel = status & 0x0F;
        event->program = event->data[1];
    }
}

CMidiSong::CMidiSong(unsigned char* buffer, int size) : buffer(buffer), size(size)
{
    if (ReadHeader()) {
        SkipTrackHeader();
        BuildEventList();
    }
}

CMidiSong::~CMidiSong() { delete eventList; }

// A file that is not all there up to the division fails like one with the wrong tag.
// A failed merge has already said why and leaves nothing to parse.
bool CMidiSong::ReadHeader()
{
    if (size < FileHeaderSize || std::memcmp(buffer, "MThd", 4) != 0) {
        ShowError(0);
        return false;
    }
    if (buffer[8] != 0 || buffer[9] != 0) {
        size = MergeTracks(buffer, size);
        if (size == 0) return false;
    }
    if (buffer[10] != 0 || buffer[11] != 1) ShowError(0);
    division = buffer[12] * 256 + buffer[13];
    cursor = FileHeaderSize;
    return true;
}

void CMidiSong::SkipTrackHeader()
{
    if (size < TrackDataOffset || std::memcmp(buffer + FileHeaderSize, "MTrk", 4) != 0)
        ShowError(0);
    cursor = TrackDataOffset;
}

// Data cut short before the track header gives an empty list.
void CMidiSong::BuildEventList()
{
    int start = size < cursor ? size : cursor;
    eventList = new CEventList(buffer + start, size - start);
}

void CMidiSong::TrimLeadingDeltas()
{
    if (!eventList) return;
    for (int index = 0; index < eventList->count; ++index) {
        CMidiEvent* event = eventList->items[index];
        if (event->kind == 0x90) return;
        event->delta = 0;
    }
}

// The first event goes out at the song's time 0, so its own delta counts for nothing.
void CMidiSong::TimeEvents()
{
    if (!eventList) return;
    TickClock clock(division);
    for (int index = 0; index < eventList->count; ++index) {
        CMidiEvent* event = eventList->items[index];
        if (index > 0) clock.Advance(event->delta);
        event->time = clock.Nanoseconds();
        clock.SetTempo(event->TempoMicroseconds());
    }
}
