// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/MidiBodyTest.h"

#include <cstring>

namespace {

constexpr std::size_t ChunkHeaderBytes = 8;

std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[3]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[0];
}

// "MThd" and a header length of at least 6.
bool IsSmfHeader(const unsigned char* bytes)
{
    return std::memcmp(bytes, "MThd", 4) == 0 && BigEndian32(bytes + 4) >= 6;
}

}  // namespace

// Chunks are skipped whole, without looking at their bytes; the few header bytes are held
// until all of them are in.
MidiBodyTest::Verdict MidiBodyTest::Read(const unsigned char* bytes, std::size_t length)
{
    while (verdict_ == Undecided && length > 0) {
        std::size_t taken;
        if (stage_ == Stage::SkipChunk) {
            taken = skip_ < length ? static_cast<std::size_t>(skip_) : length;
            skip_ -= taken;
        } else {
            taken = wanted_ - heldCount_ < length ? wanted_ - heldCount_ : length;
            std::memcpy(held_ + heldCount_, bytes, taken);
            heldCount_ += taken;
        }
        bytes += taken;
        length -= taken;
        offset_ += taken;
        if (stage_ == Stage::SkipChunk ? skip_ == 0 : heldCount_ == wanted_)
            Judge();
    }
    return verdict_;
}

void MidiBodyTest::Expect(Stage stage, std::size_t bytes)
{
    stage_ = stage;
    wanted_ = bytes;
    heldCount_ = 0;
}

// The held bytes are all in (or the chunk skipped): the next stage, or the verdict.
void MidiBodyTest::Judge()
{
    switch (stage_) {
    case Stage::Start:
        if (IsSmfHeader(held_))
            verdict_ = Starts;
        else if (std::memcmp(held_, "RIFF", 4) == 0)
            Expect(Stage::Form, 4);
        else
            verdict_ = NotMidi;
        return;
    case Stage::Form:
        if (std::memcmp(held_, "RMID", 4) == 0)
            Expect(Stage::ChunkHeader, ChunkHeaderBytes);
        else
            verdict_ = NotMidi;
        return;
    case Stage::ChunkHeader: {
        const std::uint32_t size = LittleEndian32(held_ + 4);
        if (std::memcmp(held_, "data", 4) == 0) {
            smfStart_ = offset_;
            dataEnd_ = offset_ + size;
            if (size < ChunkHeaderBytes)
                verdict_ = NotMidi;
            else
                Expect(Stage::DataStart, ChunkHeaderBytes);
            return;
        }
        skip_ = static_cast<std::uint64_t>(size) + (size & 1);
        Expect(skip_ > 0 ? Stage::SkipChunk : Stage::ChunkHeader, ChunkHeaderBytes);
        return;
    }
    case Stage::SkipChunk:
        Expect(Stage::ChunkHeader, ChunkHeaderBytes);
        return;
    case Stage::DataStart:
        verdict_ = IsSmfHeader(held_) ? Starts : NotMidi;
        return;
    }
}

bool MidiBodyTest::PassesWhole(std::uint64_t bodyLength) const
{
    return verdict_ == Starts && bodyLength >= dataEnd_;
}

std::uint64_t MidiBodyTest::SmfEnd(std::uint64_t bodyLength) const
{
    return dataEnd_ > 0 ? dataEnd_ : bodyLength;
}

bool FindWholeMidiBody(const unsigned char* bytes, std::size_t length, std::size_t* smf,
                       std::size_t* smfLength)
{
    MidiBodyTest test;
    test.Read(bytes, length);
    if (!test.PassesWhole(length))
        return false;
    *smf = static_cast<std::size_t>(test.SmfStart());
    *smfLength = static_cast<std::size_t>(test.SmfEnd(length) - test.SmfStart());
    return true;
}
