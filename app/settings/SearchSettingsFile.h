// SPDX-License-Identifier: GPL-3.0-or-later
// The search choices kept between runs in the settings file's group [search].
#pragma once

#include "app/settings/ProxySetting.h"

// The kept number of connections (search/connections): FewestConnections to
// MostConnections, DefaultConnections when the key is missing, not a number or out of range.
int ReadConnectionsSetting();

// Keeps connections for the searches of later runs; false when the file cannot be written.
bool SaveConnectionsSetting(int connections);

// The kept proxy choice (search/proxy: "env", "none" or "host:port"); the environment's
// when the key is missing or holds any other text.
ProxySetting ReadProxySetting();
// Keeps setting for later runs; false when the file cannot be written.
bool SaveProxySetting(const ProxySetting& setting);
