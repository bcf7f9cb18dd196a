// SPDX-License-Identifier: GPL-3.0-or-later
// Assembles Standard MIDI Files for tests: header and track chunks around event bytes
// that the tests spell out, plus the few events too long to spell.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

using SmfBytes = std::vector<unsigned char>;

inline const SmfBytes EndOfTrack = {0x00, 0xFF, 0x2F, 0x00};   // delta 0, end of track

inline void AppendBigEndian(SmfBytes& bytes, unsigned long value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

inline SmfBytes Join(std::initializer_list<SmfBytes> parts)
{
    SmfBytes joined;
    for (const SmfBytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// "MThd", length 6, format, track count, division.
inline SmfBytes SmfHeader(int format, int tracks, int division)
{
    SmfBytes header = {'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06};
    AppendBigEndian(header, format, 2);
    AppendBigEndian(header, tracks, 2);
    AppendBigEndian(header, division, 2);
    return header;
}

// "MTrk", the events' length, the events.
inline SmfBytes TrackChunk(const SmfBytes& events)
{
    SmfBytes chunk = {'M', 'T', 'r', 'k'};
    AppendBigEndian(chunk, events.size(), 4);
    chunk.insert(chunk.end(), events.begin(), events.end());
    return chunk;
}

inline SmfBytes SmfFile(int format, int division, std::initializer_list<SmfBytes> tracks)
{
    SmfBytes file = SmfHeader(format, static_cast<int>(tracks.size()), division);
    for (const SmfBytes& track : tracks) file = Join({file, TrackChunk(track)});
    return file;
}

inline SmfBytes VarLen(unsigned long value)
{
    SmfBytes groups = {static_cast<unsigned char>(value & 0x7F)};
    while (value >>= 7) groups.insert(groups.begin(), static_cast<unsigned char>(0x80 | (value & 0x7F)));
    return groups;
}

// Delta 0, then the meta event FF type, its length as a quantity and length letters 'a'.
inline SmfBytes TextMetaEvent(unsigned char type, std::size_t length)
{
    SmfBytes event = Join({{0x00, 0xFF, type}, VarLen(length)});
    event.insert(event.end(), length, 'a');
    return event;
}

// count events, each delta 0 and one data byte under a running program change.
inline SmfBytes RunningProgramChanges(int count)
{
    SmfBytes events = {0x00, 0xC0, 0x00};
    for (int index = 1; index < count; ++index) {
        events.push_back(0x00);
        events.push_back(static_cast<unsigned char>(index & 0x7F));
    }
    return events;
}

inline void AppendLittleEndian32(SmfBytes& bytes, unsigned long value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// A RIFF chunk: its id, the data's little-endian size, the data, a pad byte after an odd size.
inline SmfBytes RiffChunk(const char* id, const SmfBytes& data)
{
    SmfBytes chunk(id, id + 4);
    AppendLittleEndian32(chunk, data.size());
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2)
        chunk.push_back(0);
    return chunk;
}

// "RIFF", the size of what follows, form type "RMID", then the chunks.
inline SmfBytes RiffMidi(std::initializer_list<SmfBytes> chunks)
{
    SmfBytes form = {'R', 'M', 'I', 'D'};
    for (const SmfBytes& chunk : chunks) form = Join({form, chunk});
    SmfBytes riff = {'R', 'I', 'F', 'F'};
    AppendLittleEndian32(riff, form.size());
    return Join({riff, form});
}
