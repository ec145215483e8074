// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

// A monotonic clock in milliseconds, so that what runs on played time can
// be tested on a clock of the test's own.
class PlaybackClock
{
public:
    virtual ~PlaybackClock() = default;
    virtual qint64 nowMs() const = 0;
};

// The machine's monotonic clock; safe to read from any thread.
class SteadyClock : public PlaybackClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
