// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the variable-length quantities of Standard MIDI Files, and the lengths of meta
// events they give, without leaving the bytes read.
#pragma once

// The longest quantity a file may hold: four bytes, values up to 0x0FFFFFFF.
constexpr int MaxVarLenBytes = 4;

// Reads the quantity at *position, never at or past end. On success stores its value,
// moves *position past it and returns true; returns false (position unchanged) when it
// runs to end or goes on for more than MaxVarLenBytes bytes.
inline bool ReadVarLen(const unsigned char* bytes, int end, int* position, int* value)
{
    int result = 0;
    for (int read = 0; read < MaxVarLenBytes && *position + read < end; ++read) {
        unsigned char byte = bytes[*position + read];
        result = (result << 7) | (byte & 0x7F);
        if (byte < 0x80) {
            *position += read + 1;
            *value = result;
            return true;
        }
    }
    return false;
}

// Bytes of the meta event at position (FF, its type, then its data), or -1 when its type
// or length field runs to end. The types of fixed layout take their standard lengths;
// every other type, known or not, is stepped over by its own length field.
inline int MetaEventLength(const unsigned char* bytes, int end, int position)
{
    if (end - position < 2) return -1;
    switch (bytes[position + 1]) {
    case 0x00: return 5;   // sequence number
    case 0x20: return 4;   // channel prefix
    case 0x2F: return 3;   // end of track
    case 0x51: return 6;   // set tempo
    case 0x54: return 8;   // time-code offset
    case 0x58: return 7;   // time signature
    case 0x59: return 5;   // key signature
    default: {
        int lengthField = position + 2;
        int value = 0;
        if (!ReadVarLen(bytes, end, &lengthField, &value)) return -1;
        return lengthField - position + value;
    }
    }
}
