// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"
#include "playback/songreader.h"
#include "playback/songsequence.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>

class GstEngine;
class LoudnessCache;
class LoudnessMeter;
class SongChecker;

// What the engine is told of each song it takes (SongReader): whether it may
// play at all, what its tags say, and how loud it plays: the gain chosen by
// the mode and the song's order from its tags, or, for a song with no gain
// tag or no peak, what the meter measured of it ahead of time (kept in the
// cache). Tags are read and songs checked and measured in song workers
// (SongChecker, LoudnessMeter), never in the player: a song that crashes
// one or runs over its bounds is refused. The engine applies what it says
// and knows nothing of the rest.
class SongFactsReader : public QObject, public SongReader
{
    Q_OBJECT
public:
    explicit SongFactsReader(const LoudnessSettings &settings, QObject *parent = nullptr);
    ~SongFactsReader() override;

    // Makes engine ask this of each song, with a gain stage when the mode
    // is not off; before its first play.
    static void install(const std::shared_ptr<SongFactsReader> &loudness, GstEngine &engine);

    SongFacts read(int fd, const UpcomingSong &song) const override;

    // The songs to check and measure ahead: the first two of what follows,
    // and the playing one (too late for it now, in time for its next start).
    void measureAhead(const SongSequence &upcoming, const QByteArray &playing);
    // Nothing plays: what is measured now stops.
    void stopMeasuring();

    LoudnessSettings settings() const;
    // The mode, preamp and measuring as set now, for the songs read from
    // now on; the cache folder stays as it was made with.
    void setSettings(const LoudnessSettings &settings);
    // Whether the measures kept from before are read (by the meter's thread).
    bool measuresLoaded() const;

    const SongChecker &checker() const { return *m_checker; }
    SongChecker &checker() { return *m_checker; }

    // How long an opening waits for a song's check (on the main thread: a
    // check costs 3 ms of a worker that runs, 50 ms of one started for it),
    // then for its tags alone (they hold its gain), and a song read ahead
    // for what it should have had already; after that it plays unchecked,
    // and without tags when they are not there either.
    static constexpr std::chrono::milliseconds OpeningWait{60};
    static constexpr std::chrono::milliseconds OpeningTagsWait{200};
    static constexpr std::chrono::milliseconds ReadAheadWait{100};

signals:
    // path was measured: it plays at its measured gain from its next start.
    void measured(const QByteArray &path);

private:
    void makeMeter();

    mutable std::mutex m_settingsLock; // the settings and whether a meter is there, read by the engine's threads
    LoudnessSettings m_settings;
    bool m_metered = false;
    std::shared_ptr<LoudnessCache> m_cache;
    std::shared_ptr<SongChecker> m_checker;
    std::unique_ptr<LoudnessMeter> m_meter;
};
