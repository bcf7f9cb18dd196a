// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a saved file, checking its headers, merging it to one track when needed, and
// parsing that track into timed events. Every read stays inside the bytes read.
#include "playback/MidiSong.h"

#include <cstring>
#include <utility>

#include "collect/MidiBodyTest.h"
#include "collect/RegularFile.h"
#include "playback/TickClock.h"
#include "playback/TrackMerge.h"
#include "playback/VarLen.h"
#include "textutil/ShowError.h"

constexpr int FileHeaderSize = 14;
constexpr int TrackDataOffset = 22;

unsigned char g_runningStatus = 0;

// The bytes the file held when it was opened; fewer when it is cut short meanwhile.
MidiFileBytes ReadMidiFile(const char* path)
{
    MidiFileBytes bytes;
    RegularFile file(path);
    if (!file.IsOpen()) {
        ShowError(102);
        return bytes;
    }
    if (file.Size() > static_cast<std::size_t>(MidiFileMostBytes)) {
        ShowError(0);
        return bytes;
    }
    bytes.reserve(file.Size());
    file.ReadPieces(file.Size(), [&bytes](const char* piece, std::size_t length) {
        bytes.insert(bytes.end(), piece, piece + length);
        return true;
    });
    return bytes;
}

CMidiEvent::CMidiEvent(int delta) : delta(delta) {}

int CMidiEvent::TempoMicroseconds() const
{
    if (kind != 0xFF || length != 6 || data[1] != 0x51)
        return 0;
    return data[3] << 16 | data[4] << 8 | data[5];
}

// Every event takes at least two bytes of the track (a delta and a byte after the status
// in force): room for that many spares the list its copies, and their memory, as it grows.
// The track ends at its End of Track: bytes after it (padding some programs write, or a
// further chunk) are no events of it.
CEventList::CEventList(const unsigned char* data, int size)
    : data(data), size(size), tempo(DefaultTempo), bytes_(new unsigned char[size > 0 ? size : 0])
{
    if (size > 0)
        events.reserve(static_cast<std::size_t>(size / 2 + 1));
    while (cursor < size && AddEvent() && !events.back().IsEndOfTrack()) {
    }
}

bool CEventList::AddEvent()
{
    int delta = 0;
    if (!ReadDelta(&delta)) {
        ShowError(0);
        return false;
    }
    events.emplace_back(delta);
    if (!ParseEvent(&events.back())) {
        events.pop_back();
        return false;
    }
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

// Where the message of the F0 event at the cursor, ending before end, goes on after its
// status: past its length, or past the length's first byte when the length runs to end.
int CEventList::ExclusiveMessageStart(int end) const
{
    int position = cursor + 1;
    int length = 0;
    return ReadVarLen(data, end, &position, &length) ? position : cursor + 2;
}

// Takes no more of the store than the event takes of the track, delta included: its bytes
// there with the status in force in front, less an F0 event's length.
void CEventList::StoreEventBytes(CMidiEvent* event, unsigned char status)
{
    int end = cursor + event->length;
    int rest = status == 0xF0 ? ExclusiveMessageStart(end) : cursor + 1;
    unsigned char* stored = bytes_.get() + bytesStored_;
    stored[0] = status;
    std::memcpy(stored + 1, data + rest, static_cast<std::size_t>(end - rest));
    event->data = stored;
    event->dataSize = 1 + end - rest;
    bytesStored_ += event->dataSize;
    if (event->kind == 0x80 || event->kind == 0x90) {
        event->channel = status & 0x0F;
        event->note = event->data[1];
        event->velocity = event->data[2];
    } else if (event->kind == 0xC0) {
        event->channel = status & 0x0F;
        event->program = event->data[1];
    }
}

namespace {

// A RIFF MIDI file plays the Standard MIDI File of its data chunk; any other file is read
// as it is.
MidiFileBytes StandardMidiFileOf(MidiFileBytes body)
{
    std::size_t start = 0;
    std::size_t length = 0;
    if (!FindWholeMidiBody(body.data(), body.size(), &start, &length) || start == 0)
        return body;
    return MidiFileBytes(body.begin() + static_cast<std::ptrdiff_t>(start),
                         body.begin() + static_cast<std::ptrdiff_t>(start + length));
}

}  // namespace

CMidiSong::CMidiSong(MidiFileBytes file) : file(StandardMidiFileOf(std::move(file)))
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
    if (Size() < FileHeaderSize || std::memcmp(file.data(), "MThd", 4) != 0) {
        ShowError(0);
        return false;
    }
    if ((file[8] != 0 || file[9] != 0) && !MergeTracks(&file))
        return false;
    if (file[10] != 0 || file[11] != 1) ShowError(0);
    division = file[12] * 256 + file[13];
    cursor = FileHeaderSize;
    return true;
}

void CMidiSong::SkipTrackHeader()
{
    if (Size() < TrackDataOffset || std::memcmp(file.data() + FileHeaderSize, "MTrk", 4) != 0)
        ShowError(0);
    cursor = TrackDataOffset;
}

// Data cut short before the track header gives an empty list.
void CMidiSong::BuildEventList()
{
    int start = Size() < cursor ? Size() : cursor;
    eventList = new CEventList(file.data() + start, Size() - start);
}

void CMidiSong::TrimLeadingDeltas()
{
    if (!eventList) return;
    for (CMidiEvent& event : eventList->events) {
        if (event.kind == 0x90) return;
        event.delta = 0;
    }
}

// The first event goes out at the song's time 0, so its own delta counts for nothing.
void CMidiSong::TimeEvents()
{
    if (!eventList) return;
    TickClock clock(division);
    for (int index = 0; index < eventList->Count(); ++index) {
        CMidiEvent& event = eventList->events[index];
        if (index > 0) clock.Advance(event.delta);
        event.time = clock.Nanoseconds();
        clock.SetTempo(event.TempoMicroseconds());
    }
}
