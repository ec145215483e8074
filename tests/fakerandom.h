// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/randomsource.h"

#include <QList>

// Hands out the draws a test queues, and counts them; 0 once they run out.
class FakeRandom : public RandomSource
{
public:
    explicit FakeRandom(QList<float> queued = {}) : draws(std::move(queued)) {}
    float next() override
    {
        ++taken;
        return draws.isEmpty() ? 0.0f : draws.takeFirst();
    }
    float peek(int ahead) const override { return draws.value(ahead, 0.0f); }
    QList<float> draws;
    int taken = 0;
};
