// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/MidiBodyFile.h"

bool MidiBodyFile::Refuse(Verdict verdict)
{
    verdict_ = verdict;
    return false;
}

bool MidiBodyFile::Opened(const HttpResponse& response)
{
    return response.status >= 200 && response.status < 300 ? true : Refuse(NotMidi);
}

// The body is judged first, whatever the size, then the size; the bytes go to the file
// before the verdict, and leave with it when it is no.
bool MidiBodyFile::Take(const unsigned char* bytes, std::size_t length)
{
    if (test_.Read(bytes, length) == MidiBodyTest::NotMidi)
        return Refuse(NotMidi);
    if (length > MostMidiFileBytes - received_)
        return Refuse(TooLarge);
    received_ += length;
    hash_.Add(bytes, length);
    return length == 0 || file_.Write(bytes, length) || Refuse(WriteFailed);
}

bool MidiBodyFile::Finish(Sha256Digest* digest)
{
    if (!test_.PassesWhole(received_))
        return Refuse(NotMidi);
    if (!file_.Finish() || !hash_.Finish(digest))
        return Refuse(WriteFailed);
    return true;
}
