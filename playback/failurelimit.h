// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

// Songs that cannot be played are skipped, but never more than this many in
// a row, nor more than one round of a shorter list: then playback stops.
constexpr int MaxFailuresInARow = 10;

inline int failuresBeforeStop(int entries)
{
    return std::max(1, std::min(MaxFailuresInARow, entries));
}
