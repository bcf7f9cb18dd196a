// SPDX-License-Identifier: GPL-3.0-or-later
// The body of a MIDI download on its way to a saved file: taken only from a 2xx response
// and only while it is a MIDI body (MidiBodyTest.h) of at most 16 MiB, streamed into a new
// temporary file (never more than one piece of it in memory) with its SHA-256.
#pragma once

#include <cstddef>

#include "collect/MidiBodyTest.h"
#include "collect/WholeFileWrite.h"
#include "platform/HttpClient.h"
#include "platform/Sha256.h"

// The largest body saved.
constexpr std::size_t MostMidiFileBytes = 16u << 20;

class MidiBodyFile final : public HttpReceiver {
public:
    enum Verdict {
        Taking,        // nothing refused so far
        NotMidi,       // not a 2xx response, or a body that is not a MIDI body
        TooLarge,      // more than MostMidiFileBytes
        WriteFailed,   // the temporary file could not be written
    };

    // temporaryPath outlives the receiver; whatever is left there is removed with it.
    explicit MidiBodyFile(const char* temporaryPath) : file_(temporaryPath) {}

    void Opening() override {}
    bool Opened(const HttpResponse& response) override;
    bool Take(const unsigned char* bytes, std::size_t length) override;

    Verdict Refusal() const { return verdict_; }
    // The bytes so far start as a MIDI body.
    bool StartsAsMidi() const { return test_.Result() == MidiBodyTest::Starts; }
    // The errno that made it WriteFailed.
    int WriteError() const { return file_.Error(); }

    // After the whole body arrived: closes the file and gives its digest. False, with the
    // reason in Refusal(), when it is not a whole MIDI body or was not written.
    bool Finish(Sha256Digest* digest);

private:
    bool Refuse(Verdict verdict);

    NewFile file_;
    Sha256 hash_;
    MidiBodyTest test_;
    Verdict verdict_ = Taking;
    std::size_t received_ = 0;
};
