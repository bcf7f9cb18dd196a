// SPDX-License-Identifier: GPL-3.0-or-later
// The search choices kept between runs in the settings file's group [search].
#pragma once

// The kept number of connections (search/connections): FewestConnections to
// MostConnections, DefaultConnections when the key is missing, not a number or out of range.
int ReadConnectionsSetting();

// Keeps connections for the searches of later runs; false when the file cannot be written.
bool SaveConnectionsSetting(int connections);
