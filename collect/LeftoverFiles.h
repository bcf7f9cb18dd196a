// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files a killed run leaves in the working directory: a song's
// ".tunehound-PID.part" or ".tunehound-PID-SLOT.part", the search file's
// ".tunehound-search-PID.part" and the start check's ".tunehound-PID.probe".
#pragma once

// The process id a temporary file's name carries; 0 for any other name.
long LeftoverFileOwner(const char* name);

// Removes the temporary files of the working directory whose process no longer runs
// (kill(PID, 0) fails with ESRCH); those of running processes, this one's included, stay.
void RemoveLeftoverFiles();
