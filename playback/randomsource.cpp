// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/randomsource.h"

namespace {

// 24 random bits over 2^24: exact in a float and at most 1 - 2^-24, never 1.0.
float unitDraw(std::mt19937 &engine)
{
    return float(engine() >> 8) * (1.0f / 16777216.0f);
}

} // namespace

float DefaultRandom::next()
{
    return unitDraw(m_engine);
}

float DefaultRandom::peek(int ahead) const
{
    std::mt19937 copy = m_engine;
    copy.discard(static_cast<unsigned long long>(ahead));
    return unitDraw(copy);
}
