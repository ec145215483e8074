// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playmodes.h"

#include "playback/randomsource.h"

#include <cmath>

// Turns draws into list positions and intro lengths, and picks the row after a song: random goes
// before intro, which names none, and intro before repeat.
int randomPosition(int n, float r)
{
    // In double the product is exact, so r < 1 keeps it below n.
    return int(std::floor(double(n) * double(r)));
}

int introLimit(float r)
{
    // A draw of 0.5 gives 60.5, so 60.
    return int(std::floor(61.0 * double(r) + 30.0));
}

std::optional<int> nextPosition(const PlayModes &modes, int selected, int lastIndex, int n, RandomSource &random)
{
    if (n <= 0)
        return std::nullopt;
    if (modes.random)
        return randomPosition(n, random.next());
    if (modes.intro)
        return std::nullopt;
    if (modes.repeat) {
        if (lastIndex < 0 || lastIndex >= n)
            return std::nullopt;
        return lastIndex;
    }
    // Among 3 entries, row 2 wraps to 0.
    return selected < n - 1 ? selected + 1 : 0;
}
