// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

// Uniform single-precision draws in [0, 1).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
    // The draw that next() gives after ahead more draws, taking none.
    virtual float peek(int ahead) const = 0;
};

// The run's generator: a fixed default seed that the program never changes,
// so the same actions give the same draws at every start.
class DefaultRandom : public RandomSource
{
public:
    float next() override;
    float peek(int ahead) const override;

private:
    std::mt19937 m_engine; // default-constructed: the standard default seed
};
