// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayLoop.h"

#include <string>
#include <system_error>
#include <thread>

#include "collect/FoundList.h"
#include "collect/SavedNames.h"
#include "playback/MidiPlayer.h"
#include "platform/MidiOut.h"
#include "platform/TimerService.h"
#include "platform/Window.h"

std::atomic<int> g_playing{0};
std::atomic<int> g_playThreadRunning{0};

namespace {

const char nothingSelectedText[] = "演奏するファイルが選択されていません。";
const char playingText[] = "を演奏中です。";
const char nothingPlayableText[] = "演奏できるファイルがひとつもありませんでした。演奏を終了します。";
const char otherOutputsText[] =
    "演奏を終了します。\n"
    "右クリックメニューの「演奏の設定…」で選び直せます。\n"
    "環境変数 TUNEHOUND_MIDI_OUT（synth、alsa、alsa:クライアント:ポート、log:ファイル名）や "
    "TUNEHOUND_SOUNDFONT があるときは、その実行では設定よりそちらが使われます。"
    "音声装置がなくても、tunehound-cli render で曲を WAV ファイルにして聴けます。";

}  // namespace

void ShowNowPlaying(const char* name)
{
    ActiveWindow().SetText(IDC_PLAY_STATUS, std::string(name) + playingText);
}

unsigned int PlayThreadProc(void*)
{
    g_playThreadRunning = 1;
    int index = ActiveWindow().SelectedIndex(IDC_FOUND_LIST);
    // A selection the found list does not hold (yet) names no file either.
    if (index < 0 || index >= FoundCount) {
        ActiveWindow().ShowMessage(nothingSelectedText);
        g_playing = 0;
        g_playThreadRunning = 0;
        return 0;
    }
    int unplayableInARow = 0;
    while (g_playing == 1) {
        const FoundEntry& entry = FoundAt(index);
        char name[PathBufferSize];
        SavedFileName(entry.number, entry.url, name);
        ShowNowPlaying(name);
        if (!PlaybackGoesOn(PlayFile(name), FoundCount, &unplayableInARow))
            g_playing = 0;
        index = index + 1 < FoundCount ? index + 1 : 0;
    }
    g_playThreadRunning = 0;
    return 0;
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
        ActiveWindow().ShowMessage(NoMidiOutputText());
        return false;
    }
    *unplayableInARow = songResult == SongUnplayable ? *unplayableInARow + 1 : 0;
    if (*unplayableInARow >= roundSize) {
        ActiveWindow().ShowMessage(nothingPlayableText);
        return false;
    }
    return true;
}

void StartPlayThread()
{
    g_playing = 1;
    // Marked running before it exists, so a stop that comes before the thread's first
    // step still waits for it and no second thread can start meanwhile.
    g_playThreadRunning = 1;
    try {
        std::thread(PlayThreadProc, nullptr).detach();
    } catch (const std::system_error&) {
        g_playing = 0;
        g_playThreadRunning = 0;
    }
}

void StopPlayback()
{
    int wasRunning = g_playThreadRunning;
    g_playing = 0;
    // The pending firing comes now, whatever rest it waits out, and ends the song.
    FireTimersNow();
    if (wasRunning != 1)
        return;
    ActiveWindow().WaitUntil([] { return g_playThreadRunning != 1; }, 100);
}
