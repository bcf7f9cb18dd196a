// Start-up and shutdown of the engine behind the main window (and the console front end).
#pragma once

// Captures WorkingDirectory and empties the three lists.
void StartUpProgram();

// Reads DownloadList.txt into the found list and shows it: the window's start and the
// search command's.
void RestoreCollection();

// Stops the search (aborting its transfer) and playback, and waits, serving the window,
// until the worker threads and the player's timer have ended.
void EndWorkers();

// Saves the lists in the search file when a search has run, then releases every counted
// list entry. Called after EndWorkers.
void ShutdownCleanup();
