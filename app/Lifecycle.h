// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the engine behind the main window (and the console front end).
#pragma once

// Makes a file size limit a write error rather than the end of the process (SIGXFSZ
// ignored); the first step of both programs.
void IgnoreFileSizeSignal();

// Captures WorkingDirectory, removes the temporary files that processes no longer running
// left there, and empties the three lists.
void StartUpProgram();

// Reads DownloadList.txt into the found list and shows it: the window's start and the
// search command's.
void RestoreCollection();

// Stops the search (aborting its transfer) and playback, and waits, serving the window,
// until the worker threads and the player's timer have ended.
void EndWorkers();

// Saves the lists in the search file when a search has run, then releases every counted
// list entry; a save that fails is error 103, unless the last search stopped because the
// directory could not take files, which its box said. Called after EndWorkers.
void ShutdownCleanup();
