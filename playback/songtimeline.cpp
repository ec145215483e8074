// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songtimeline.h"

#include <QtGlobal>

// Tracks which song is heard while later ones are already read ahead. setPlan gives the songs to
// come, nextToTake offers one, take queues it, firstSampleDue sets when it starts and arrive makes
// the front one the playing song. Songs are matched to the plan by a running index, where
// m_planFirst is the index of the plan's first entry. Due times are in played time, which stands
// still during a pause.
qint64 SongTimeline::playedMs() const
{
    const qint64 now = m_clock.nowMs();
    // At 10000 ms with 2000 ms of earlier pauses and a pause since 9000, this gives 7000, and goes
    // on giving it until resume.
    return now - m_pausedMs - (m_pausedSince >= 0 ? now - m_pausedSince : 0);
}

void SongTimeline::pause()
{
    // A second pause keeps the start of the first, or the time between them would count as played.
    if (m_pausedSince < 0)
        m_pausedSince = m_clock.nowMs();
}

void SongTimeline::resume()
{
    if (m_pausedSince < 0)
        return;
    m_pausedMs += m_clock.nowMs() - m_pausedSince;
    m_pausedSince = -1;
}

void SongTimeline::open()
{
    resume();
    m_playing = 0;
    m_plan.clear();
    m_planFirst = 1;
    reopen();
}

void SongTimeline::reopen()
{
    // The playing index and the plan are kept, so taking starts again right after the playing
    // song.
    m_readAhead.clear();
    m_nextIndex = m_playing + 1;
    m_closed = false;
    m_positionAtTake = -1;
}

qsizetype SongTimeline::setPlan(const SongSequence &songs)
{
    m_plan = songs;
    m_planFirst = m_playing + 1;
    qsizetype wanted = 0;
    while (wanted < m_readAhead.size() && isWanted(m_readAhead[wanted]))
        ++wanted;
    // Nothing more may be taken behind an unwanted song until reopen. With three read ahead and
    // the second no longer in the plan, this closes and returns 1.
    if (wanted < m_readAhead.size())
        m_closed = true;
    return wanted;
}

std::optional<UpcomingSong> SongTimeline::nextToTake() const
{
    const qint64 at = m_nextIndex - m_planFirst;
    if (m_closed || at < 0 || at >= m_plan.size())
        return std::nullopt;
    return m_plan[at];
}

bool SongTimeline::take(const UpcomingSong &song)
{
    // An empty optional equals no song, so a closed or used up plan refuses here too.
    if (nextToTake() != song)
        return false;
    m_readAhead.append({song, m_nextIndex++, -1});
    return true;
}

bool SongTimeline::isWanted(const TakenSong &taken) const
{
    const qint64 at = taken.index - m_planFirst;
    return at >= 0 && at < m_plan.size() && m_plan[at] == taken.song;
}

void SongTimeline::noticeTaken(qint64 positionMs)
{
    // Only the first take during a song sets the base; later ones would shift the estimate.
    if (m_positionAtTake >= 0 || m_readAhead.isEmpty())
        return;
    m_positionAtTake = positionMs;
    m_takeAtMs = playedMs();
}

qint64 SongTimeline::estimatedPosition(qint64 durationMs) const
{
    // The output may hold the next song's start already: the playing one is
    // followed on the clock until its end.
    const qint64 at = qMax<qint64>(0, m_positionAtTake) + playedMs() - m_takeAtMs;
    return durationMs > 0 ? qMin(at, durationMs) : at;
}

qint64 SongTimeline::msLeftOfPlaying(qint64 durationMs) const
{
    if (m_readAhead.isEmpty() || durationMs <= 0)
        return 0;
    // Taken at 170000 of 180000 ms, after 4000 ms more of play the estimate is 174000 and 6000 are
    // left.
    return qMax<qint64>(0, durationMs - estimatedPosition(durationMs));
}

qint64 SongTimeline::msBeforeErrorIsTold(qint64 durationMs, qint64 positionMs, qint64 lastPositionMs) const
{
    // With no start known for the next song, the reported position is used, but only if it has
    // moved; a stalled one gives no delay.
    if (!m_readAhead.isEmpty() && m_readAhead.first().dueMs < 0)
        return durationMs > 0 && positionMs != lastPositionMs ? qMax<qint64>(0, durationMs - positionMs) : 0;
    return msLeftOfPlaying(durationMs);
}

void SongTimeline::firstSampleDue(qint64 aheadMs)
{
    for (TakenSong &taken : m_readAhead) {
        // Each call serves the first song without a due time, so calls must come in the order the
        // songs were taken.
        if (taken.dueMs >= 0)
            continue;
        taken.dueMs = playedMs() + qMax<qint64>(0, aheadMs);
        return;
    }
}

qint64 SongTimeline::msUntilDue() const
{
    // -1 means nothing to wait for, while 0 means due now; arrive relies on the difference, so a
    // paused song does not arrive as due.
    if (m_readAhead.isEmpty() || m_readAhead.first().dueMs < 0 || isPaused())
        return -1;
    return qMax<qint64>(0, m_readAhead.first().dueMs - playedMs());
}

std::optional<SongTimeline::Arrival> SongTimeline::arrive(bool onlyWhenDue)
{
    if (m_readAhead.isEmpty() || (onlyWhenDue && msUntilDue() != 0))
        return std::nullopt;
    Arrival arrival{m_readAhead.takeFirst(), false};
    arrival.wanted = isWanted(arrival.taken);
    // An unwanted song leaves the queue, but the playing index and the clock stay as they were.
    if (!arrival.wanted)
        return arrival;
    m_playing = arrival.taken.index;
    // The song now playing is followed on the clock from its start while
    // the next is read ahead already; otherwise the pipeline says where it is.
    m_positionAtTake = m_readAhead.isEmpty() ? -1 : 0;
    m_takeAtMs = playedMs();
    return arrival;
}
