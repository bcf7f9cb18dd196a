// Reading a saved file, checking its headers, merging it to one track when needed, and
// parsing that track into timed events. Every read stays inside the bytes read.
#include "playback/MidiSong.h"

#include <cstdio>
#include <cstring>

#include "playback/TrackMerge.h"
#include "playback/VarLen.h"
#include "textutil/ShowError.h"

constexpr int FileHeaderSize = 14;
constexpr int TrackDataOffset = 22;
constexpr int DefaultTempo = 120;
constexpr int MicrosecondsPerMinute = 60000000;

unsigned char MidiFileBuffer[MidiFileBufferSize];
unsigned char g_runningStatus = 0;

int ReadMidiFile(const char* path, unsigned char* buffer)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        ShowError(102);
        return 0;
    }
    size_t count = std::fread(buffer, 1, MidiFileBufferSize, file);
    std::fclose(file);
    return static_cast<int>(count);
}

CMidiEvent::CMidiEvent(int delta) : delta(delta) {}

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
        Decoded meta = MetaEventLength(&length);
        if (meta != Decoded::Event) return meta;
    } else {
        return Decoded::NotStatus;
    }
    if (length < 0 || length > size - cursor) return Decoded::Truncated;
    if (status == 0xFF && data[cursor + 1] == 0x51) ReadTempo();
    event->kind = kind;
    event->length = length;
    StoreEventBytes(event, status);
    return Decoded::Event;
}

// Bytes from the cursor through the first F7 at or after it, or -1 when none is left.
int CEventList::ExclusiveLength() const
{
    const void* found = std::memchr(data + cursor, 0xF7, size - cursor);
    if (!found) return -1;
    return static_cast<int>(static_cast<const unsigned char*>(found) - (data + cursor)) + 1;
}

CEventList::Decoded CEventList::MetaEventLength(int* length)
{
    if (size - cursor < 2) return Decoded::Truncated;
    switch (data[cursor + 1]) {
    case 0x00: *length = 5; return Decoded::Event;
    case 0x20: *length = 4; return Decoded::Event;
    case 0x2F: *length = 3; return Decoded::Event;
    case 0x51: *length = 6; return Decoded::Event;
    case 0x54: *length = 8; return Decoded::Event;
    case 0x58: *length = 7; return Decoded::Event;
    case 0x59: *length = 5; return Decoded::Event;
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
    case 0x21: case 0x7F: {
        int lengthField = cursor + 2;
        int value = 0;
        if (!ReadVarLen(data, size, &lengthField, &value)) return Decoded::Truncated;
        *length = lengthField - cursor + value;
        return Decoded::Event;
    }
    default:
        ShowError(0);
        return Decoded::RejectedMeta;
    }
}

// A Set Tempo of 0 microseconds has no tempo to give; the previous one stays.
void CEventList::ReadTempo()
{
    int microseconds = (data[cursor + 3] << 16) | (data[cursor + 4] << 8) | data[cursor + 5];
    if (microseconds > 0) tempo = MicrosecondsPerMinute / microseconds;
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
