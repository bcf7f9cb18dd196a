// Start-up and shutdown of the engine behind the main window (and the console front end).
#pragma once

// Captures WorkingDirectory and empties the three lists.
void StartUpProgram();

// Stops the search (aborting its transfer) and playback, and waits, serving the window,
// until the worker threads and the player's timer have ended.
void EndWorkers();

// Releases every counted list entry. Called after EndWorkers.
void ShutdownCleanup();
