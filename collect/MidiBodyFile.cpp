#include "collect/MidiBodyFile.h"

#include <cstring>

bool MidiBodyFile::Refuse(Verdict verdict)
{
    verdict_ = verdict;
    return false;
}

bool MidiBodyFile::Opened(const HttpResponse& response)
{
    return response.status >= 200 && response.status < 300 ? true : Refuse(NotMidi);
}

// The first HeaderBytes of the body, wherever the pieces split them; once they are all in,
// they must say "MThd" and a header of at least 6 bytes, and go to the file first.
bool MidiBodyFile::TakeHeader(const unsigned char*& bytes, std::size_t& length)
{
    if (received_ >= HeaderBytes)
        return true;
    const std::size_t wanted = HeaderBytes - received_;
    const std::size_t taken = length < wanted ? length : wanted;
    std::memcpy(header_ + received_, bytes, taken);
    bytes += taken;
    length -= taken;
    if (received_ + taken < HeaderBytes)
        return true;
    const unsigned long headerLength = static_cast<unsigned long>(header_[4]) << 24 |
                                       static_cast<unsigned long>(header_[5]) << 16 |
                                       static_cast<unsigned long>(header_[6]) << 8 | header_[7];
    if (std::memcmp(header_, "MThd", 4) != 0 || headerLength < 6)
        return Refuse(NotMidi);
    hash_.Add(header_, HeaderBytes);
    return file_.Write(header_, HeaderBytes) || Refuse(WriteFailed);
}

// The header is judged first, whatever the size; then the size.
bool MidiBodyFile::Take(const unsigned char* bytes, std::size_t length)
{
    std::size_t rest = length;
    if (!TakeHeader(bytes, rest))
        return false;
    if (length > MostMidiFileBytes - received_)
        return Refuse(TooLarge);
    received_ += length;
    hash_.Add(bytes, rest);
    return rest == 0 || file_.Write(bytes, rest) || Refuse(WriteFailed);
}

bool MidiBodyFile::Finish(Sha256Digest* digest)
{
    if (received_ < HeaderBytes)
        return Refuse(NotMidi);
    if (!file_.Finish() || !hash_.Finish(digest))
        return Refuse(WriteFailed);
    return true;
}
