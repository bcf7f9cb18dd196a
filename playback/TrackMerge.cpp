// SPDX-License-Identifier: GPL-3.0-or-later
// Merges the tracks of a multi-track Standard MIDI File into one track in time order,
// every event with its status byte written out, and replaces the file's bytes with the result.
#include "playback/TrackMerge.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "playback/VarLen.h"
#include "textutil/ShowError.h"

constexpr int MergeMaxTracks = 64;
constexpr int FileHeaderSize = 14;
constexpr int ChunkHeaderSize = 8;
constexpr int MergedHeaderSize = 22;
constexpr unsigned char EndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};

// A refused file reports one of the first three codes, then the generic code 0. Every
// limit the file exceeds (the tracks, its size, the bytes read) refuses it as a bad layout.
constexpr int NotFormatOne = 106;
constexpr int TimeCodeDivision = 107;
constexpr int BadTrackLayout = 108;
// Reported while the scan goes on.
constexpr int BadRunningStatus = 110;

struct MergeTrackState {
    int readPosition;   // next byte to scan, an offset into the input
    int endPosition;    // first byte after the chunk
    int firstEvent;     // the track's events in g_mergeEvents, from this one
    int endEvent;       // up to this one
    int mergeCursor;    // index of the next event to write
    int nextDelta;      // delta read for the event being scanned
};

struct MergeEventRef {
    const unsigned char* bytes;   // status byte first, in the input or the scratch buffer
    int delta;                    // ticks after the track's previous event
    int length;
};

enum class ScanResult { Recorded, Skipped, TrackEnded, Refused };

// One merge at a time, on the play thread. The running status outlives each merge: a
// track that opens under running status continues whatever the last one left.
static MergeTrackState g_mergeTracks[MergeMaxTracks];
static std::vector<MergeEventRef> g_mergeEvents;   // every track's, track after track
static unsigned char g_mergeRunningStatus = 0;
static const unsigned char* g_mergeInput = nullptr;
static int g_mergeInputSize = 0;
static int g_mergeTrackCount = 0;
static int g_mergeDivision = 0;
static unsigned char* g_scratch = nullptr;
static int g_scratchSize = 0;
static int g_scratchFill = 0;
static unsigned char* g_output = nullptr;
static int g_outputSize = 0;
static int g_outputPosition = 0;

// Reports why the file is refused; the caller adds the generic code 0.
static int Refuse(int code)
{
    ShowError(code);
    return 0;
}

static int ReadBigEndian32(const unsigned char* bytes)
{
    unsigned int value = (unsigned(bytes[0]) << 24) | (unsigned(bytes[1]) << 16) |
                         (unsigned(bytes[2]) << 8) | unsigned(bytes[3]);
    return value > 0x7FFFFFFFu ? -1 : static_cast<int>(value);
}

static void WriteBigEndian32(unsigned char* bytes, int value)
{
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

static int ReadMergeHeader()
{
    if (g_mergeInputSize < FileHeaderSize) return Refuse(BadTrackLayout);
    if (g_mergeInput[9] != 1) return Refuse(NotFormatOne);
    g_mergeTrackCount = g_mergeInput[11];
    g_mergeDivision = g_mergeInput[12] * 256 + g_mergeInput[13];
    if (g_mergeDivision >= 0x8000) return Refuse(TimeCodeDivision);
    if (g_mergeTrackCount > MergeMaxTracks) return Refuse(BadTrackLayout);
    int position = FileHeaderSize;
    for (int track = 0; track < g_mergeTrackCount; ++track) {
        if (g_mergeInputSize - position < ChunkHeaderSize) return Refuse(BadTrackLayout);
        int length = ReadBigEndian32(g_mergeInput + position + 4);
        position += ChunkHeaderSize;
        if (length < 0 || length > g_mergeInputSize - position) return Refuse(BadTrackLayout);
        g_mergeTracks[track].readPosition = position;
        g_mergeTracks[track].endPosition = position + length;
        position += length;
    }
    return 1;
}

static bool IsStatusByte(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0xEF) || byte == 0xF0 || byte == 0xF7 || byte == 0xFF;
}

static int ChannelEventLength(unsigned char status)
{
    return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
}

// Bytes from position through the first F7 at or after it, or -1 when none comes before end.
static int LengthThroughF7(int position, int end)
{
    const void* found = std::memchr(g_mergeInput + position, 0xF7, end - position);
    if (!found) return -1;
    return static_cast<int>(static_cast<const unsigned char*>(found) - (g_mergeInput + position)) + 1;
}

// Length of the event at position, which starts with a status byte, or -1 when it runs past end.
static int StatusEventLength(int position, int end)
{
    unsigned char status = g_mergeInput[position];
    int length = 0;
    if (status == 0xF0) {
        length = LengthThroughF7(position + 1, end);
        if (length < 0) return -1;
        length += 1;
    } else if (status == 0xF7) {
        if (end - position < 2) return -1;
        length = 2 + g_mergeInput[position + 1];
    } else if (status == 0xFF) {
        length = MetaEventLength(g_mergeInput, end, position);
    } else {
        length = ChannelEventLength(status);
    }
    return length <= end - position ? length : -1;
}

static bool ReadTrackDelta(int track)
{
    MergeTrackState& state = g_mergeTracks[track];
    return ReadVarLen(g_mergeInput, state.endPosition, &state.readPosition, &state.nextDelta);
}

static ScanResult RecordEvent(int track, const unsigned char* bytes, int length)
{
    g_mergeEvents.push_back({bytes, g_mergeTracks[track].nextDelta, length});
    return ScanResult::Recorded;
}

// Rebuilds a running-status event in the scratch buffer with its status byte in front.
static ScanResult ExpandRunningStatus(unsigned char status, int track)
{
    MergeTrackState& state = g_mergeTracks[track];
    int position = state.readPosition;
    int dataLength = 0;
    if ((status >= 0x80 && status <= 0xEF) || status == 0xF7) {
        dataLength = status == 0xF7 ? 1 : ChannelEventLength(status) - 1;
    } else if (status == 0xF0) {
        dataLength = LengthThroughF7(position, state.endPosition);
        if (dataLength < 0) return ScanResult::Refused;
    } else {
        ShowError(BadRunningStatus);
        return ScanResult::Skipped;
    }
    if (dataLength > state.endPosition - position) return ScanResult::Refused;
    if (1 + dataLength > g_scratchSize - g_scratchFill) return ScanResult::Refused;
    unsigned char* built = g_scratch + g_scratchFill;
    built[0] = status;
    std::memcpy(built + 1, g_mergeInput + position, dataLength);
    g_scratchFill += 1 + dataLength;
    state.readPosition += dataLength;
    return RecordEvent(track, built, 1 + dataLength);
}

static ScanResult ReadTrackEvent(int track)
{
    MergeTrackState& state = g_mergeTracks[track];
    int position = state.readPosition;
    if (position >= state.endPosition) return ScanResult::Refused;
    unsigned char first = g_mergeInput[position];
    if (!IsStatusByte(first)) return ExpandRunningStatus(g_mergeRunningStatus, track);
    int length = StatusEventLength(position, state.endPosition);
    if (length < 0) return ScanResult::Refused;
    g_mergeRunningStatus = first;
    state.readPosition += length;
    if (first == 0xFF && g_mergeInput[position + 1] == 0x2F) return ScanResult::TrackEnded;
    return RecordEvent(track, g_mergeInput + position, length);
}

static int ScanTracks()
{
    for (int track = 0; track < g_mergeTrackCount; ++track) {
        MergeTrackState& state = g_mergeTracks[track];
        state.firstEvent = static_cast<int>(g_mergeEvents.size());
        // Bytes after the track's End of Track, up to its chunk's end, are no events of it.
        ScanResult scanned = ScanResult::Skipped;
        while (state.readPosition < state.endPosition && scanned != ScanResult::TrackEnded) {
            if (!ReadTrackDelta(track)) return Refuse(BadTrackLayout);
            scanned = ReadTrackEvent(track);
            if (scanned == ScanResult::Refused) return Refuse(BadTrackLayout);
        }
        state.endEvent = static_cast<int>(g_mergeEvents.size());
    }
    return 1;
}

static int VarLenSize(int value)
{
    int size = 1;
    while (size < MaxVarLenBytes && value >= (1 << (7 * size))) ++size;
    return size;
}

static void WriteVarLen(int value)
{
    for (int group = VarLenSize(value) - 1; group > 0; --group)
        g_output[g_outputPosition++] = static_cast<unsigned char>(0x80 | ((value >> (7 * group)) & 0x7F));
    g_output[g_outputPosition++] = static_cast<unsigned char>(value & 0x7F);
}

// Appends one event with its delta, keeping room for the closing end-of-track event.
static bool WriteEvent(int delta, const MergeEventRef& event)
{
    int room = g_outputSize - static_cast<int>(sizeof EndOfTrack) - g_outputPosition;
    if (VarLenSize(delta) + event.length > room) return false;
    WriteVarLen(delta);
    std::memcpy(g_output + g_outputPosition, event.bytes, event.length);
    g_outputPosition += event.length;
    return true;
}

// A track waiting for the tick of its next event, ordered by tick, then track. Ticks stay
// below 2^51 (fewer than 2^23 events a track, each taking two bytes or more of a file of
// 2^24 bytes at most, of at most 2^28 ticks each), leaving the low bits to the track.
using DueTrack = unsigned long long;
constexpr int DueTrackBits = 6;

static DueTrack MakeDueTrack(long long tick, int track)
{
    return (static_cast<DueTrack>(tick) << DueTrackBits) | static_cast<DueTrack>(track);
}

static long long DueTick(DueTrack due) { return static_cast<long long>(due >> DueTrackBits); }
static int DueTrackNumber(DueTrack due) { return static_cast<int>(due & (MergeMaxTracks - 1)); }

// The tracks waiting for later ticks, earliest first: a binary heap with room for every
// track. Slots past the end hold NotDue, so a sift picks the smaller child without a branch
// on whether the second child exists; the ticks of the merge make those picks unpredictable.
class DueQueue {
public:
    DueQueue() { std::fill(heap_, heap_ + HeapRoom, NotDue); }

    bool IsEmpty() const { return size_ == 0; }
    DueTrack Top() const { return heap_[0]; }

    void Push(DueTrack due)
    {
        int hole = size_++;
        for (; hole > 0 && due < heap_[(hole - 1) / 2]; hole = (hole - 1) / 2) heap_[hole] = heap_[(hole - 1) / 2];
        heap_[hole] = due;
    }

    void Pop()
    {
        DueTrack last = heap_[--size_];
        heap_[size_] = NotDue;
        if (size_ > 0) ReplaceTop(last);
    }

    void ReplaceTop(DueTrack due)
    {
        int hole = 0;
        for (int child = 1; child < size_; child = 2 * hole + 1) {
            child += heap_[child + 1] < heap_[child];
            if (due <= heap_[child]) break;
            heap_[hole] = heap_[child];
            hole = child;
        }
        heap_[hole] = due;
    }

private:
    static constexpr DueTrack NotDue = ~0ull;
    static constexpr int HeapRoom = 2 * MergeMaxTracks + 2;

    DueTrack heap_[HeapRoom];
    int size_ = 0;
};

// Writes track's next event and moves its cursor on; gives the delta of the event after
// it, or -1 when the track has none left or the output is full (*full set).
static int WriteDueEvent(int track, int delta, bool* full)
{
    MergeTrackState& state = g_mergeTracks[track];
    *full = !WriteEvent(delta, g_mergeEvents[state.mergeCursor]);
    if (*full || ++state.mergeCursor == state.endEvent) return -1;
    return g_mergeEvents[state.mergeCursor].delta;
}

// Rounds of the merge, taken tick by tick. At each tick the tracks due then write one event
// each in track order, the first with the wait since the previous tick; those whose next
// event follows at the same tick make the next round, with no wait. A track due later waits
// in the queue, whose order by tick, then track, gives the track order within a tick.
static int MergeRounds()
{
    DueQueue due;
    for (int track = 0; track < g_mergeTrackCount; ++track) {
        MergeTrackState& state = g_mergeTracks[track];
        state.mergeCursor = state.firstEvent;
        if (state.endEvent > state.firstEvent) due.Push(MakeDueTrack(g_mergeEvents[state.firstEvent].delta, track));
    }
    long long now = 0;
    int round[MergeMaxTracks];
    bool full = false;
    while (!due.IsEmpty()) {
        long long tick = DueTick(due.Top());
        int wait = static_cast<int>(tick - now);
        now = tick;
        int roundSize = 0;
        for (bool first = true; !due.IsEmpty() && DueTick(due.Top()) == tick; first = false) {
            int track = DueTrackNumber(due.Top());
            int next = WriteDueEvent(track, first ? wait : 0, &full);
            if (full) return Refuse(BadTrackLayout);
            if (next > 0) {
                due.ReplaceTop(MakeDueTrack(tick + next, track));
                continue;
            }
            due.Pop();
            if (next == 0) round[roundSize++] = track;
        }
        while (roundSize > 0) {
            int nextRoundSize = 0;
            for (int index = 0; index < roundSize; ++index) {
                int next = WriteDueEvent(round[index], 0, &full);
                if (full) return Refuse(BadTrackLayout);
                if (next == 0) round[nextRoundSize++] = round[index];
                else if (next > 0) due.Push(MakeDueTrack(tick + next, round[index]));
            }
            roundSize = nextRoundSize;
        }
    }
    return 1;
}

static void WriteMergedHeader()
{
    std::memcpy(g_output + g_outputPosition, EndOfTrack, sizeof EndOfTrack);
    g_outputPosition += sizeof EndOfTrack;
    std::memcpy(g_output, "MThd", 4);
    WriteBigEndian32(g_output + 4, 6);
    const unsigned char formatAndTracks[] = {0x00, 0x00, 0x00, 0x01};
    std::memcpy(g_output + 8, formatAndTracks, sizeof formatAndTracks);
    g_output[12] = static_cast<unsigned char>(g_mergeDivision >> 8);
    g_output[13] = static_cast<unsigned char>(g_mergeDivision);
    std::memcpy(g_output + 14, "MTrk", 4);
    WriteBigEndian32(g_output + 18, g_outputPosition - MergedHeaderSize);
}

// Every recorded event takes two bytes or more of the input: a delta and a byte after
// the status in force. Rebuilt with its status byte, it takes no more scratch than those
// bytes, and written out at most one byte more than its bytes there, its delta no more
// than its own: a track of two-byte events grows by half, and no file by more.
static int MostEventsIn(int size) { return size / 2 + 1; }

static int MostMergedBytes(int size)
{
    return size + size / 2 + MergedHeaderSize + static_cast<int>(sizeof EndOfTrack);
}

static void StartMerge(const unsigned char* input, int size, unsigned char* scratch, unsigned char* output)
{
    for (int track = 0; track < MergeMaxTracks; ++track) g_mergeTracks[track] = MergeTrackState{};
    g_mergeEvents.clear();
    g_mergeEvents.reserve(static_cast<std::size_t>(MostEventsIn(size)));
    g_mergeInput = input;
    g_mergeInputSize = size;
    g_mergeTrackCount = 0;
    g_scratch = scratch;
    g_scratchSize = size;
    g_scratchFill = 0;
    g_output = output;
    g_outputSize = MostMergedBytes(size);
    g_outputPosition = MergedHeaderSize;
}

// The events' table is let go with the merge: it is the largest part of it.
static void EndMerge()
{
    std::vector<MergeEventRef>().swap(g_mergeEvents);
    g_mergeInput = nullptr;
    g_scratch = nullptr;
    g_output = nullptr;
}

static bool MergeFile(MidiFileBytes* file)
{
    if (file->size() > static_cast<std::size_t>(MidiFileMostBytes)) return Refuse(BadTrackLayout);
    int size = static_cast<int>(file->size());
    std::unique_ptr<unsigned char[]> scratch(new unsigned char[size]);
    std::unique_ptr<unsigned char[]> output(new unsigned char[MostMergedBytes(size)]);
    StartMerge(file->data(), size, scratch.get(), output.get());
    bool merged = ReadMergeHeader() && ScanTracks() && MergeRounds();
    if (merged) {
        WriteMergedHeader();
        *file = MidiFileBytes(output.get(), output.get() + g_outputPosition);
    }
    EndMerge();
    return merged;
}

bool MergeTracks(MidiFileBytes* file)
{
    if (MergeFile(file)) return true;
    ShowError(0);
    return false;
}
