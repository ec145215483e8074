// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackclock.h"
#include "playback/songsequence.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A song read ahead: taken to follow the playing one, not heard yet.
struct TakenSong
{
    UpcomingSong song;
    qint64 index = 0;  // its place in the run of songs since the opening (the opened song is 0)
    qint64 dueMs = -1;     // played time when its first sample is heard; -1 until that reached the output
};

// The songs that follow each other with no gap, in time: what follows the
// playing song (the plan), which of it was read ahead, when each one's
// sound is due, and where the playing song is meanwhile. Plain bookkeeping
// on played time (the clock less every pause, as the pipeline's clock
// runs); the engine says what the pipeline did and carries out what this
// decides.
//
// Songs are numbered from the opening: the opened song is 0, what follows
// it 1, 2, ... A song read ahead is still wanted while the plan names it,
// with its serial, at its number; one that is not is stale and must never
// be heard, nor anything read after it.
class SongTimeline
{
public:
    explicit SongTimeline(const PlaybackClock &clock) : m_clock(clock) {}

    qint64 playedMs() const;
    void pause();
    void resume();
    bool isPaused() const { return m_pausedSince >= 0; }

    // A song opened from its start: nothing follows it until a plan says so.
    void open();
    // The playing song opened again to go on elsewhere: what was read ahead
    // is gone, and what follows is taken from the plan again.
    void reopen();

    // What follows the playing song now. Returns how many of the songs read
    // ahead are still wanted, from the first; the rest are stale, and
    // nothing more is read ahead after them.
    qsizetype setPlan(const SongSequence &songs);
    // The song to read ahead next, if the plan has one.
    std::optional<UpcomingSong> nextToTake() const;
    // song, from nextToTake(), is read ahead now; false (and not taken) when
    // the plan changed since and names another.
    bool take(const UpcomingSong &song);
    // Nothing more is read ahead until the next opening.
    void closePlan() { m_closed = true; }

    const QList<TakenSong> &readAhead() const { return m_readAhead; }
    // The newest song read ahead, for what the pipeline says of it; null when none.
    TakenSong *newestTaken() { return m_readAhead.isEmpty() ? nullptr : &m_readAhead.last(); }
    // The song read ahead that many after the playing one (0: the next); null when none.
    TakenSong *takenAt(qsizetype ahead) { return ahead >= 0 && ahead < m_readAhead.size() ? &m_readAhead[ahead] : nullptr; }
    bool isWanted(const TakenSong &taken) const;

    // The engine learned of a take while the playing song was at positionMs:
    // from the first take on, the playing song's position runs on played time.
    void noticeTaken(qint64 positionMs);
    bool estimatesPosition() const { return !m_readAhead.isEmpty() && m_positionAtTake >= 0; }
    // The playing song's position while songs are read ahead, at most its length.
    qint64 estimatedPosition(qint64 durationMs) const;
    // How long the playing song still plays, for an error of a song read
    // ahead to wait for; 0 when nothing is read ahead or the length is unknown.
    qint64 msLeftOfPlaying(qint64 durationMs) const;
    // How long an error that came with the playing song at positionMs is held
    // back, so that its end plays first; 0: told now. While the first song
    // read ahead has not reached the output, the sink still says where the
    // playing song is, unless it stands where it stood at the last look
    // (lastPositionMs, -1 for none): that end has played.
    qint64 msBeforeErrorIsTold(qint64 durationMs, qint64 positionMs, qint64 lastPositionMs) const;

    // The first sample of the next song read ahead reached the output, to be
    // heard in aheadMs of played time.
    void firstSampleDue(qint64 aheadMs);
    // Played time until the next due start; -1 when none is due or while paused.
    qint64 msUntilDue() const;

    struct Arrival
    {
        TakenSong taken;
        bool wanted = false;
    };
    // The first song read ahead, once its start is due (due) or now (an end
    // or an error came first); a wanted one is the playing song from then on.
    std::optional<Arrival> arrive(bool onlyWhenDue);

private:
    const PlaybackClock &m_clock;
    qint64 m_pausedMs = 0;
    qint64 m_pausedSince = -1;
    qint64 m_playing = 0;   // the number of the playing song
    SongSequence m_plan;    // what follows it
    qint64 m_planFirst = 1; // the number of m_plan's first song
    qint64 m_nextIndex = 1; // the number the next song read ahead gets
    bool m_closed = false;
    QList<TakenSong> m_readAhead;
    qint64 m_positionAtTake = -1;
    qint64 m_takeAtMs = 0;
};
