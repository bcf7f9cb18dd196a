// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "app/Commands.h"
#include "collect/FoundList.h"
#include "crawler/CrawlLists.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "platform/SoundSettings.h"
#include "support/PlaybackFixture.h"
#include "support/SmfBytes.h"

namespace {

using Clock = std::chrono::steady_clock;

const char nothingSelected[] = "演奏するファイルが選択されていません。";
const char stopped[] = "演奏を停止しました。";
const char settingsHint[] = "右クリックメニューの「演奏の設定…」で選び直せます。";

// A note, then rest ticks at division 480 (one tick is about 1 ms), then another note.
SmfBytes NoteRestNote(int rest)
{
    return {
        0x00, 0x90, 0x3C, 0x64,                        // note-on
        static_cast<unsigned char>(0x80 | rest >> 14),
        static_cast<unsigned char>(0x80 | (rest >> 7 & 0x7F)),
        static_cast<unsigned char>(rest & 0x7F),         // rest, a three-byte delta
        0x90, 0x3E, 0x64,                              // note-on after the rest
        0x00, 0xFF, 0x2F, 0x00,                        // end of track
    };
}

class PlayLoopTest : public PlaybackFixture {
protected:
    void TearDown() override { StopPlayback(); }

    // A found entry whose saved file holds track.
    void AddFoundSong(const std::string& lastComponent, const SmfBytes& track)
    {
        AddFoundFile(lastComponent, SmfFile(0, 480, {track}));
    }

    void AddFoundFile(const std::string& lastComponent, const SmfBytes& bytes)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%04d_", FoundCount.load());
        WriteFileBytes(directory_.File(number + lastComponent), bytes);
        AddFound(FoundCount.load(), ("http://example.com/midi/" + lastComponent).c_str(),
                 lastComponent.c_str());
    }

    bool WaitForPlayStatusTexts(std::size_t count)
    {
        return window_.WaitFor([&] { return window_.TextsSet(IDC_PLAY_STATUS).size() >= count; });
    }

    bool WaitForLogged(const std::string& prefix)
    {
        return window_.WaitFor([&] { return !LinesStartingWith(ReadMidiLog(log_), prefix).empty(); });
    }
};

const SmfBytes shortSong = {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
const SmfBytes notAMidiFile = {'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x00};
const char genericError[] = "エラーが起きました。";

}  // namespace

TEST_F(PlayLoopTest, PlaysFromTheSelectionOnWrappingRound)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid"})
        AddFoundSong(name, shortSong);
    window_.Select(IDC_FOUND_LIST, 3);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForPlayStatusTexts(6));
    PlayOrStopPlayback();
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(g_playThreadRunning, 0);

    std::vector<std::string> texts = window_.TextsSet(IDC_PLAY_STATUS);
    std::vector<std::string> expected = {
        "0003_d.midを演奏中です。", "0004_e.midを演奏中です。", "0000_a.midを演奏中です。",
        "0001_b.midを演奏中です。", "0002_c.midを演奏中です。", "0003_d.midを演奏中です。",
    };
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6), expected);
    EXPECT_EQ(texts.back(), stopped);
    EXPECT_TRUE(window_.Messages().empty());
}

TEST_F(PlayLoopTest, NothingSelectedSaysSoAndALaterPlayStarts)
{
    AddFoundSong("a.mid", shortSong);
    PlayOrStopPlayback();
    ASSERT_TRUE(window_.WaitFor([] { return g_playThreadRunning == 0; }));
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(window_.Messages(), std::vector<std::string>{nothingSelected});
    EXPECT_TRUE(window_.TextsSet(IDC_PLAY_STATUS).empty());

    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForPlayStatusTexts(1));
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS).front(), "0000_a.midを演奏中です。");
}

TEST_F(PlayLoopTest, SelectionChangeStopsWithoutAText)
{
    AddFoundSong("a.mid", NoteRestNote(480));
    FoundSelectionChanged();   // idle: nothing starts
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(g_playThreadRunning, 0);

    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForLogged("short 90 3c"));
    FoundSelectionChanged();
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(g_playThreadRunning, 0);
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS), std::vector<std::string>{"0000_a.midを演奏中です。"});
    EXPECT_EQ(LoggedOperations(log_).back(), "close");
}

TEST_F(PlayLoopTest, StopRightAfterTheStartWaitsForTheNewThread)
{
    // With nothing selected each thread shows its message and ends: a stop that waited
    // for the thread returns after the message.
    AddFoundSong("a.mid", shortSong);
    for (std::size_t round = 1; round <= 20; ++round) {
        StartPlayThread();
        StopPlayback();
        EXPECT_EQ(g_playThreadRunning, 0) << round;
        EXPECT_EQ(window_.Messages().size(), round);
    }
    EXPECT_TRUE(window_.TextsSet(IDC_PLAY_STATUS).empty());
}

TEST_F(PlayLoopTest, WithoutAnOutputPlaybackEndsAfterThatSongWithOneMessage)
{
    AddFoundSong("a.mid", shortSong);
    AddFoundSong("b.mid", shortSong);
    UseLogOutput("/nonexistent/midi.log");
    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(window_.WaitFor([] { return g_playThreadRunning == 0; }));
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS), std::vector<std::string>{"0000_a.midを演奏中です。"});
    std::vector<std::string> messages = window_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& said = messages.front();
    EXPECT_EQ(said.find("MIDI出力「log:/nonexistent/midi.log」を開けません："
                        "ファイル「/nonexistent/midi.log」に書き込めません。"), 0u) << said;
    for (const char* choice : {settingsHint, "TUNEHOUND_MIDI_OUT", "TUNEHOUND_SOUNDFONT", "tunehound-cli render"})
        EXPECT_NE(said.find(choice), std::string::npos) << choice;
}

// The kept SoundFont deleted since it was chosen: the same end, pointing to the settings.
TEST_F(PlayLoopTest, AKeptSettingThatNoLongerWorksEndsPlaybackPointingToTheSettings)
{
    AddFoundSong("a.mid", shortSong);
    unsetenv("TUNEHOUND_MIDI_OUT");
    unsetenv("TUNEHOUND_SOUNDFONT");
    const std::string gone = directory_.File("gone.sf2");
    KeepSoundSettings({"synth", gone, "", 0});
    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(window_.WaitFor([] { return g_playThreadRunning == 0; }));
    EXPECT_EQ(g_playing, 0);
    const std::vector<std::string> messages = window_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& said = messages.front();
    EXPECT_EQ(said.find("MIDI出力「synth」を開けません：SoundFont「" + gone + "」がありません。\n演奏を終了します。\n" +
                        settingsHint),
              0u) << said;
}

TEST_F(PlayLoopTest, FilesThatFailAloneHaveTheirMessageOnceALoopAndARoundOfThemEndsPlayback)
{
    AddFoundFile("a.mid", notAMidiFile);
    AddFoundSong("b.mid", shortSong);
    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForPlayStatusTexts(5));   // a, b, a, b, a: the loop goes on
    PlayOrStopPlayback();
    EXPECT_EQ(window_.Messages(), std::vector<std::string>{genericError});   // a's, once

    AddFoundFile("c.mid", notAMidiFile);
    RecordingWindow window;
    window.Select(IDC_FOUND_LIST, 2);
    unlink(directory_.File("0001_b.mid").c_str());   // now no file of the round plays
    PlayOrStopPlayback();
    ASSERT_TRUE(window.WaitFor([] { return g_playThreadRunning == 0; }));
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(window.TextsSet(IDC_PLAY_STATUS),
              (std::vector<std::string>{"0002_c.midを演奏中です。", "0000_a.midを演奏中です。", "0001_b.midを演奏中です。"}));
    std::vector<std::string> messages = window.Messages();
    ASSERT_EQ(messages.size(), 4u);   // one for each file, then the end
    EXPECT_EQ(messages.back(), "演奏できるファイルがひとつもありませんでした。演奏を終了します。");
    for (const RecordingWindow::Call& call : window.Calls())
        EXPECT_NE(call.kind, "ShowMessage") << call.text;   // none the play thread waits on
}

// From the entry playing, whatever the selection, through the entries shown; a song
// paused goes and the next plays.
TEST_F(PlayLoopTest, NextAndPreviousStepThroughTheShownEntriesWrappingRound)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid"})
        AddFoundSong(name, NoteRestNote(4800));   // 5 s each
    window_.Hide(IDC_FOUND_LIST, {1, 3});
    window_.Select(IDC_FOUND_LIST, 2);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForPlayStatusTexts(1));
    window_.Select(IDC_FOUND_LIST, 1);
    const std::vector<void (*)()> steps = {NextSong, NextSong, PreviousSong, PreviousSong, PreviousSong};
    for (std::size_t step = 0; step < steps.size(); ++step) {
        ASSERT_TRUE(window_.WaitFor([] { return ThePlayer().Now().length > 0; }));
        if (step == 2)
            PausePlayback();
        const std::size_t texts = window_.TextsSet(IDC_PLAY_STATUS).size();
        steps[step]();
        ASSERT_TRUE(WaitForPlayStatusTexts(texts + 1));
    }
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS),
              (std::vector<std::string>{"0002_c.midを演奏中です。", "0004_e.midを演奏中です。", "0000_a.midを演奏中です。",
                                        "0000_a.midを一時停止中です。", "0004_e.midを演奏中です。",
                                        "0002_c.midを演奏中です。", "0000_a.midを演奏中です。"}));
    ASSERT_TRUE(window_.WaitFor([] { return ThePlayer().Now().length > 0; }));
    const NowPlaying now = ThePlayer().Now();
    EXPECT_EQ(now.state, PlayState::Playing);
    EXPECT_EQ(now.entry.foundIndex, 0);
    EXPECT_EQ(now.entry.number, 0);
    EXPECT_EQ(now.entry.path, directory_.File("0000_a.mid"));
    EXPECT_EQ(LoggedOperations(log_).front(), "open");
}

// Files named to the loop, not found ones: each once in turn, then playback ends; they
// join neither the found list nor the catalogue.
TEST_F(PlayLoopTest, OpenedFilesPlayInTurnOnceEachThenPlaybackEnds)
{
    WriteFileBytes(directory_.File("x.mid"), SmfFile(0, 480, {shortSong}));
    WriteFileBytes(directory_.File("y.mid"), SmfFile(0, 480, {{0x00, 0x90, 0x3E, 0x64, 0x00, 0xFF, 0x2F, 0x00}}));
    StartPlayingFiles({{directory_.File("x.mid"), "x.mid"}, {directory_.File("y.mid"), "y.mid"}});
    ASSERT_TRUE(window_.WaitFor([] { return g_playThreadRunning == 0; }));
    EXPECT_EQ(g_playing, 0);
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS),
              (std::vector<std::string>{"x.midを演奏中です。", "y.midを演奏中です。"}));
    const std::vector<std::string> operations = LoggedOperations(log_);
    EXPECT_EQ(LinesStartingWith(ReadMidiLog(log_), "short 9").size(), 2u);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "open"), 1);
    EXPECT_EQ(operations.back(), "close");
    EXPECT_EQ(FoundCount, 0);
    EXPECT_EQ(DirectoryEntries(directory_.Path()), (std::vector<std::string>{"midi.log", "x.mid", "y.mid"}));
    EXPECT_EQ(ThePlayer().Now().state, PlayState::Stopped);
    EXPECT_EQ(ThePlayer().Now().entry.openedIndex, -1);
}

// The device opened for the first song serves the next ones; a choice changed meanwhile
// takes over at the next song.
TEST_F(PlayLoopTest, SongsFollowEachOtherOnOneOpenDeviceUntilTheChoiceChanges)
{
    AddFoundSong("a.mid", shortSong);
    AddFoundSong("b.mid", NoteRestNote(480));
    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForPlayStatusTexts(3));
    const std::string other = directory_.File("other.log");
    UseLogOutput(other);
    ASSERT_TRUE(window_.WaitFor([&] { return !LinesStartingWith(ReadMidiLog(other), "short 90").empty(); }));
    PlayOrStopPlayback();

    const std::vector<std::string> first = LoggedOperations(log_);
    EXPECT_EQ(std::count(first.begin(), first.end(), "open"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "close"), 1);
    EXPECT_GE(LinesStartingWith(ReadMidiLog(log_), "short 90").size(), 3u);
    EXPECT_EQ(first.back(), "close");
    const std::vector<std::string> second = LoggedOperations(other);
    EXPECT_EQ(second.front(), "open");
    EXPECT_EQ(second.back(), "close");
}

class PlayLoopTiming : public PlayLoopTest {};

TEST_F(PlayLoopTiming, StopDuringAFifteenMinuteRestEndsItAtOnce)
{
    AddFoundSong("a.mid", NoteRestNote(864000));   // 900 s
    window_.Select(IDC_FOUND_LIST, 0);
    PlayOrStopPlayback();
    ASSERT_TRUE(WaitForLogged("short 90 3c"));
    Clock::time_point asked = Clock::now();
    PlayOrStopPlayback();
    // The song ends at once, and the device closes right after.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(g_playThreadRunning, 0);

    std::vector<std::string> operations = LoggedOperations(log_);
    std::vector<std::string> ending(operations.end() - 4, operations.end());
    EXPECT_EQ(ending, (std::vector<std::string>{"short 90 3c 64", "long f0 7e 7f 09 01 f7", "reset", "close"}));
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS).back(), stopped);
}
