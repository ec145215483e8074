// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/randomsource.h"

float DefaultRandom::next()
{
    // 24 random bits over 2^24: exact in a float and at most 1 - 2^-24, never 1.0.
    return float(m_engine() >> 8) * (1.0f / 16777216.0f);
}
