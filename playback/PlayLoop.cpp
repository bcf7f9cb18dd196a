// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayLoop.h"

#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "playback/MidiOutput.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayOrder.h"
#include "platform/MidiOut.h"
#include "platform/Window.h"
#include "textutil/ShowError.h"

std::atomic<int> g_playing{0};
std::atomic<int> g_playThreadRunning{0};

namespace {

const char nothingSelectedText[] = "演奏するファイルが選択されていません。";
const char playingText[] = "を演奏中です。";
const char pausedText[] = "を一時停止中です。";
const char nothingPlayableText[] = "演奏できるファイルがひとつもありませんでした。演奏を終了します。";
const char otherOutputsText[] =
    "演奏を終了します。\n"
    "右クリックメニューの「演奏の設定…」で選び直せます。\n"
    "環境変数 TUNEHOUND_MIDI_OUT（synth、alsa、alsa:クライアント:ポート、log:ファイル名）や "
    "TUNEHOUND_SOUNDFONT があるときは、その実行では設定よりそちらが使われます。"
    "音声装置がなくても、tunehound-cli render で曲を WAV ファイルにして聴けます。";

// The play thread's messages: each shown once a loop for the file it came with (or for
// none), in boxes the thread does not wait on.
thread_local std::set<std::string> shownThisLoop;
thread_local std::string messageFile;

void ReportWhilePlaying(const std::string& text)
{
    if (shownThisLoop.insert(messageFile + '\n' + text).second)
        ActiveWindow().ShowMessageWithoutWaiting(text);
}

// Runs a loop's body on the play thread. The device stays open from song to song and is
// closed as the loop ends, before playback counts as over.
bool RunPlayLoop(const std::function<bool()>& body)
{
    shownThisLoop.clear();
    SetThreadMessageReport(ReportWhilePlaying);
    const bool ended = body();
    CloseMidiOut();
    ThePlayer().EndLoop();
    SetThreadMessageReport(nullptr);
    g_playing = 0;
    g_playThreadRunning = 0;
    return ended;
}

// Plays one entry; *skip: the step a Next or Previous asked for meanwhile, 0 for none.
int PlayEntryOf(const PlayEntry& entry, int* skip)
{
    CMidiPlayer& player = ThePlayer();
    player.BeginEntry(entry);
    messageFile = entry.path;
    ShowNowPlaying(entry.name);
    const int result = PlayFileAt(entry.path.c_str());
    messageFile.clear();
    *skip = player.EndEntry();
    return result;
}

PlayEntry FoundPlayEntry(int index)
{
    const FoundEntry& found = FoundAt(index);
    char name[PathBufferSize];
    char path[PathBufferSize];
    SavedFileName(found.number, found.url, name);
    SavedFilePath(name, path);
    PlayEntry entry;
    entry.foundIndex = index;
    entry.number = found.number;
    entry.path = path;
    entry.name = name;
    return entry;
}

// The shown entries from index on; entries a running search adds meanwhile join the
// round, and so do those a filter shows.
bool PlayFoundListFrom(int index)
{
    int unplayableInARow = 0;
    int step = 0;
    while (g_playing == 1) {
        const std::vector<int> hidden = ActiveWindow().HiddenLines(IDC_FOUND_LIST);
        const int count = FoundCount;
        const int next = StepAmongShown(index, step, count, hidden);
        if (next < 0) {
            ShowMessageText(nothingSelectedText);
            return false;
        }
        index = next;
        int skip = 0;
        const int result = PlayEntryOf(FoundPlayEntry(index), &skip);
        if (!PlaybackGoesOn(result, ShownCount(count, hidden), &unplayableInARow))
            return true;
        step = skip != 0 ? skip : 1;
    }
    return false;
}

// A skip wraps round the files; only the end of the last one, played through, ends a
// loop that does not go round.
bool PlayFilesIn(const std::vector<PlayedFile>& files, bool roundAndRound)
{
    const int count = static_cast<int>(files.size());
    int index = 0;
    int unplayableInARow = 0;
    while (g_playing == 1 && count > 0) {
        PlayEntry entry;
        entry.openedIndex = index;
        entry.path = files[index].path;
        entry.name = files[index].name;
        int skip = 0;
        if (!PlaybackGoesOn(PlayEntryOf(entry, &skip), count, &unplayableInARow))
            return true;
        if (skip != 0) {
            index = ((index + skip) % count + count) % count;
        } else if (++index == count) {
            if (!roundAndRound)
                break;
            index = 0;
        }
    }
    return false;
}

// A selection the found list does not hold (yet) names no file either.
void PlayFromSelection()
{
    const int index = ActiveWindow().SelectedIndex(IDC_FOUND_LIST);
    if (index < 0 || index >= FoundCount)
        ShowMessageText(nothingSelectedText);
    else
        PlayFoundListFrom(index);
}

void StartThread(std::function<void()> body)
{
    if (g_playThreadRunning == 1)
        StopPlayback();
    g_playing = 1;
    // Marked running before it exists, so a stop that comes before the thread's first
    // step still waits for it and no second thread can start meanwhile.
    g_playThreadRunning = 1;
    try {
        std::thread([body = std::move(body)] { RunPlayLoop([&body] { body(); return false; }); }).detach();
    } catch (const std::system_error&) {
        g_playing = 0;
        g_playThreadRunning = 0;
    }
}

}  // namespace

void ShowNowPlaying(const std::string& name)
{
    ActiveWindow().SetText(IDC_PLAY_STATUS, name + playingText);
}

void ShowPaused(const std::string& name)
{
    ActiveWindow().SetText(IDC_PLAY_STATUS, name + pausedText);
}

std::string NoMidiOutputText()
{
    std::string cause = MidiOutFailure();
    return "MIDI出力「" + ChosenMidiOutName() + "」を開けません" + (cause.empty() ? "" : "：" + cause) + "。\n" +
           otherOutputsText;
}

bool PlaybackGoesOn(int songResult, int roundSize, int* unplayableInARow)
{
    if (songResult == NoMidiOutput) {
        ShowMessageText(NoMidiOutputText());
        return false;
    }
    *unplayableInARow = songResult == SongUnplayable ? *unplayableInARow + 1 : 0;
    if (*unplayableInARow >= roundSize) {
        ShowMessageText(nothingPlayableText);
        return false;
    }
    return true;
}

void StartPlayThread()
{
    StartThread(PlayFromSelection);
}

void StartPlayThreadAt(int index)
{
    StartThread([index] { PlayFoundListFrom(index); });
}

void StartPlayingFiles(std::vector<PlayedFile> files)
{
    StartThread([files = std::move(files)] { PlayFilesIn(files, false); });
}

bool PlayFiles(const std::vector<PlayedFile>& files, bool roundAndRound)
{
    return RunPlayLoop([&] { return PlayFilesIn(files, roundAndRound); });
}

void StopPlayback()
{
    int wasRunning = g_playThreadRunning;
    g_playing = 0;
    ThePlayer().End();
    if (wasRunning != 1)
        return;
    ActiveWindow().WaitUntil([] { return g_playThreadRunning != 1; }, 10);
}

void NextSong()
{
    if (g_playing == 1)
        ThePlayer().Skip(1);
}

void PreviousSong()
{
    if (g_playing == 1)
        ThePlayer().Skip(-1);
}

void PausePlayback()
{
    if (g_playing == 1)
        ThePlayer().Pause();
}

void ResumePlayback()
{
    if (g_playing == 1)
        ThePlayer().Resume();
}

void SeekTo(long long microseconds)
{
    if (g_playing == 1 && !ThePlayer().Seek(microseconds))
        ThePlayer().Skip(1);
}
