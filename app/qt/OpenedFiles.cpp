// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/OpenedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "playback/PlayLoop.h"

// The play-status line names each by its file name.
void PlayOpenedFiles(const QStringList& paths)
{
    std::vector<PlayedFile> files;
    for (const QString& path : paths)
        files.push_back({QFile::encodeName(path).toStdString(), QFileInfo(path).fileName().toStdString()});
    if (!files.empty())
        StartPlayingFiles(std::move(files));
}
