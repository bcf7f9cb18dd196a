// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Commands.h"

#include "collect/FoundList.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "playback/PlayOrder.h"
#include "platform/Window.h"

void PlayOrStopPlayback()
{
    if (g_playing == 0)
        StartPlayThread();
    else
        StopPlaybackSayingSo();
}

void StopPlaybackSayingSo()
{
    if (g_playing == 0)
        return;
    ActiveWindow().SetText(IDC_PLAY_STATUS, "演奏を停止しました。");
    StopPlayback();
}

void FoundSelectionChanged()
{
    if (g_playing == 1)
        StopPlayback();
}

void PauseOrResumePlayback()
{
    if (ThePlayer().Now().state == PlayState::Paused)
        ResumePlayback();
    else
        PausePlayback();
}

void PlayOrResumePlayback()
{
    if (g_playing == 1) {
        ResumePlayback();
        return;
    }
    Window& window = ActiveWindow();
    const int selected = window.SelectedIndex(IDC_FOUND_LIST);
    const int count = FoundCount;
    const int index = StepAmongShown(selected >= 0 && selected < count ? selected : 0, 0, count,
                                     window.HiddenLines(IDC_FOUND_LIST));
    if (index >= 0)
        StartPlayThreadAt(index);
}
