// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture the player and play-loop tests share: a fresh working directory that saved
// songs are played from, the log MIDI backend writing midi.log there, and the recording
// window.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "collect/SavedNames.h"
#include "support/PlaybackSupport.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

class PlaybackFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.Entered());
        CaptureWorkingDirectory();
        UseLogOutput(log_);
    }

    TempDirectory directory_;
    std::string log_ = directory_.File("midi.log");
    RecordingWindow window_;
};
