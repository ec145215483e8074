// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/streamretryschedule.h"

#include <QtGlobal>

// Counts failed tries and derives the next wait from that count and the time of the last failure.
void StreamRetrySchedule::begin()
{
    m_active = true;
    m_tries = 0;
    m_lastMs = m_clock.nowMs();
}

void StreamRetrySchedule::tryFailed()
{
    if (!m_active)
        return;
    ++m_tries;
    m_lastMs = m_clock.nowMs();
}

void StreamRetrySchedule::end()
{
    m_active = false;
    m_tries = 0;
}

std::optional<qint64> StreamRetrySchedule::msUntilNextTry() const
{
    if (!m_active)
        return std::nullopt;
    constexpr int first = int(FirstWaitsMs.size());
    constexpr int later = int(LaterForMs / LaterWaitMs);
    // Five first waits plus 300000 / 30000 = 10 later ones: after 15 failed tries there is no
    // next.
    if (m_tries >= first + later)
        return std::nullopt;
    const qint64 wait = m_tries < first ? FirstWaitsMs[size_t(m_tries)] : LaterWaitMs;
    return qMax<qint64>(0, m_lastMs + wait - m_clock.nowMs());
}
