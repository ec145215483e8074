// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackclock.h"

#include <array>
#include <optional>

// When a stream that broke is tried again: 1, 2, 4, 8 and 15 s after the
// break and each failed try, then every 30 s for five minutes; then no more.
class StreamRetrySchedule
{
public:
    static constexpr std::array<qint64, 5> FirstWaitsMs{1000, 2000, 4000, 8000, 15000};
    static constexpr qint64 LaterWaitMs = 30000;
    static constexpr qint64 LaterForMs = 5 * 60 * 1000;

    explicit StreamRetrySchedule(const PlaybackClock &clock) : m_clock(clock) {}

    // The stream broke now.
    void begin();
    // The try made has failed now.
    void tryFailed();
    // It got through, or what plays changed: no more tries.
    void end();
    bool isActive() const { return m_active; }
    int triesMade() const { return m_tries; }
    // How long from now until the next try (0: due); none when the tries are over.
    std::optional<qint64> msUntilNextTry() const;

private:
    const PlaybackClock &m_clock;
    bool m_active = false;
    int m_tries = 0;        // failed so far
    qint64 m_lastMs = 0;    // the break or the last failed try
};
