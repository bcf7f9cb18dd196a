// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a search is wanted: what every part of a search looks at before its next step.
#pragma once

#include <atomic>

// 1 while a search is wanted.
extern std::atomic<int> g_searching;
