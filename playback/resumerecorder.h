// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"
#include "playback/resumepoint.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class MediaComponent;
class PlaybackClock;
class PlaybackController;
class PlaylistSession;
class ResumeStateFile;

// Keeps where the player is in its state file, whatever the settings say,
// so that resuming can be switched on later: at each song start (before
// its file is opened), pause, seek and stop, every PeriodMs while a song
// plays, once a song has stood open SettledMs (so that a crash after that
// is not taken for the song's), and when the run ends. Until something is
// started, the last run's point is left as it was.
class ResumeRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 PeriodMs = 10000;
    static constexpr qint64 SettledMs = 5000;
    // How often the clock is looked at.
    static constexpr int TickMs = 1000;

    // clock measures the stretches above; wallClockMs says when a song was opened.
    ResumeRecorder(ResumeStateFile &file, PlaylistSession &session, PlaybackController &playback,
                   MediaComponent &media, const PlaybackClock &clock, std::function<qint64()> wallClockMs = {},
                   QObject *parent = nullptr);

    // Writes what is due by the clock; its own timer calls it every TickMs.
    void tick();
    // The session may end now (a logout asks): written with a clean end,
    // and recording goes on.
    void writeNow();
    // The run ends: written with a clean end, and nothing is recorded after
    // (the stop that closing brings is no stop of the user's).
    void finish();

    const ResumePoint &lastWritten() const { return m_written; }
    int writes() const { return m_writes; }

private:
    void onSongStarted();
    void onStateChanged(Playback::State state);
    void onSeeked(qint64 ms);
    void opened();
    void schedule();
    void flush();
    void write(bool cleanEnd);
    ResumePoint snapshot() const;
    void updateTicker();

    ResumeStateFile &m_file;
    PlaylistSession &m_session;
    PlaybackController &m_playback;
    MediaComponent &m_media;
    const PlaybackClock &m_clock;
    std::function<qint64()> m_wallClockMs;
    QTimer m_ticker;
    QTimer m_settleCheck;
    static constexpr int SettleSlackMs = 20; // the timer's clock and the recorder's may round apart
    QTimer m_deferred; // what state changes say, written once when the event that brought them is done
    bool m_dirty = false;
    bool m_openingWritten = false;   // a play from a stop was written, and the song start it brings need not be
    std::optional<qint64> m_seekTo;  // where the last seek went, until it is written
    Playback::State m_lastState = Playback::State::Stopped;
    qint64 m_openedAtMs = 0;         // on the wall clock
    qint64 m_openedOnClock = -1;     // on clock; -1: nothing opened this run
    qint64 m_lastWriteOnClock = 0;
    bool m_settled = false;
    bool m_ended = false;
    bool m_finished = false;
    ResumePoint m_written;
    int m_writes = 0;
};
