// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/Searching.h"

std::atomic<int> g_searching{0};
