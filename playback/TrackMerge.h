// Rewrites a multi-track Standard MIDI File in place as a single-track (format 0) file.
#pragma once

// buffer holds the file from its first byte, size bytes of it read (at most 262144).
// Returns the size of the merged file now in buffer, or 0 when the file was refused
// (the buffer then holds nothing to play).
int MergeTracks(unsigned char* buffer, int size = 262144);
