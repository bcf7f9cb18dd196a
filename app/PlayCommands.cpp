// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Commands.h"

#include "playback/PlayLoop.h"
#include "platform/Window.h"

void PlayOrStopPlayback()
{
    if (g_playing == 0) {
        StartPlayThread();
        return;
    }
    ActiveWindow().SetText(IDC_PLAY_STATUS, "演奏を停止しました。");
    StopPlayback();
}

void FoundSelectionChanged()
{
    if (g_playing == 1)
        StopPlayback();
}
