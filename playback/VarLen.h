// Reading the variable-length quantities of Standard MIDI Files without leaving the bytes read.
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
