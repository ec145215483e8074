// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// floor(n * r) for a draw r in [0, 1): every position 0..n-1 equally likely.
int randomPosition(int n, float r);

// floor(61 r + 30): a whole number of seconds from 30 to 90.
int introLimit(float r);

// The play modes: as flags in force, or as the menu's check marks (Intro
// Play and Random Play clear each other's mark, not each other's flag).
struct PlayModes
{
    bool repeat = false;
    bool intro = false;
    bool random = false;
    bool operator==(const PlayModes &) const = default;
};

class RandomSource;

// The entry that follows the end of a song, counted from the list's selection
// (-1 for none) among n entries; nothing when no entry is named.
// Draws once only when the random rule applies to a non-empty list.
std::optional<int> nextPosition(const PlayModes &modes, int selected, int lastIndex, int n, RandomSource &random);
