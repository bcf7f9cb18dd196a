// SPDX-License-Identifier: GPL-3.0-or-later
// The test every song's bytes pass before it is kept: a MIDI body is a Standard MIDI File
// ("MThd" and a header length of at least 6), or a RIFF MIDI file: "RIFF", a size that is
// not checked, "RMID", then chunks (an id, a little-endian size, the data, a pad byte after
// an odd size), of which the first "data" chunk lies whole within the body and starts as a
// Standard MIDI File. The bytes are judged as they come, so that a song is known by its
// first bytes while the rest is still on its way.
#pragma once

#include <cstddef>
#include <cstdint>

class MidiBodyTest {
public:
    enum Verdict {
        Undecided,   // no verdict yet: more bytes are wanted
        Starts,      // the body starts as a MIDI body; the rest is not looked at
        NotMidi,
    };

    // Reads the body's next bytes, wherever the pieces split it.
    Verdict Read(const unsigned char* bytes, std::size_t length);
    Verdict Result() const { return verdict_; }

    // A body of bodyLength bytes, of which Read had the first, is a whole MIDI body.
    bool PassesWhole(std::uint64_t bodyLength) const;

    // Where the Standard MIDI File lies in a body that Starts: at 0 to the body's end, or in
    // the data chunk.
    std::uint64_t SmfStart() const { return smfStart_; }
    std::uint64_t SmfEnd(std::uint64_t bodyLength) const;

private:
    enum class Stage { Start, Form, ChunkHeader, SkipChunk, DataStart };

    void Judge();
    void Expect(Stage stage, std::size_t bytes);

    Verdict verdict_ = Undecided;
    Stage stage_ = Stage::Start;
    unsigned char held_[8] = {};
    std::size_t wanted_ = 8;
    std::size_t heldCount_ = 0;
    std::uint64_t skip_ = 0;
    std::uint64_t offset_ = 0;   // body bytes read
    std::uint64_t smfStart_ = 0;
    std::uint64_t dataEnd_ = 0;   // a RIFF body's data chunk's end; 0 for a Standard MIDI File
};

// The body bytes[0, length) is a whole MIDI body; *smf and *smfLength say where its Standard
// MIDI File lies.
bool FindWholeMidiBody(const unsigned char* bytes, std::size_t length, std::size_t* smf,
                       std::size_t* smfLength);
