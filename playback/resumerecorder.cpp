// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/resumerecorder.h"

#include "playback/mediacomponent.h"
#include "playback/playbackclock.h"
#include "playback/playbackcontroller.h"
#include "playback/resumerules.h"
#include "playback/resumestatefile.h"
#include "playlist/pathtable.h"
#include "playlist/playlistsession.h"

#include <QDateTime>

#include <utility>

// Listens to the controller and the media component and turns what they report into writes of a
// ResumePoint. A song start or a play from Stopped is written at once. Other state changes and
// seeks only mark the recorder dirty, and flush() writes them once the event loop runs again.
// tick() adds the writes that fall due by the clock, and updateTicker() runs its timer only while
// one can. All writes go through write(), which takes its point from snapshot(). After finish(),
// m_finished stops every handler.
ResumeRecorder::ResumeRecorder(ResumeStateFile &file, PlaylistSession &session, PlaybackController &playback,
                               MediaComponent &media, const PlaybackClock &clock, std::function<qint64()> wallClockMs,
                               QObject *parent)
    : QObject(parent), m_file(file), m_session(session), m_playback(playback), m_media(media), m_clock(clock),
      m_wallClockMs(wallClockMs ? std::move(wallClockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_ticker.setInterval(TickMs);
    connect(&m_ticker, &QTimer::timeout, this, &ResumeRecorder::tick);
    // The mark is due SettledMs after the opening, not at the tick after.
    m_settleCheck.setSingleShot(true);
    // A coarse timer may fire up to 5% early. For 5020 ms that is about 250 ms, so tick() would
    // find less than SettledMs gone and leave the mark unset.
    m_settleCheck.setTimerType(Qt::PreciseTimer);
    m_settleCheck.setInterval(int(SettledMs) + SettleSlackMs);
    connect(&m_settleCheck, &QTimer::timeout, this, &ResumeRecorder::tick);
    m_deferred.setSingleShot(true);
    // At 0 ms it fires when control is back in the event loop, so several changes made by one
    // event end in one write.
    m_deferred.setInterval(0);
    connect(&m_deferred, &QTimer::timeout, this, &ResumeRecorder::flush);
    m_lastState = m_media.state();
    connect(&m_playback, &PlaybackController::songStarted, this, &ResumeRecorder::onSongStarted);
    connect(&m_media, &MediaComponent::stateChanged, this, &ResumeRecorder::onStateChanged);
    connect(&m_media, &MediaComponent::seeked, this, &ResumeRecorder::onSeeked);
}

// Starts the record of a new song, and has to run before its write(), which would otherwise carry
// the last song's settled and ended marks. A seek still waiting belonged to the last song and is
// dropped. Restarting the single shot gives each song its own full SettledMs.
void ResumeRecorder::opened()
{
    m_openedAtMs = m_wallClockMs();
    m_openedOnClock = m_clock.nowMs();
    m_settled = false;
    m_ended = false;
    m_seekTo.reset();
    m_settleCheck.start();
}

void ResumeRecorder::onSongStarted()
{
    // A song that follows with no gap; one started from a stop was written
    // as it began to play.
    if (m_finished || std::exchange(m_openingWritten, false))
        return;
    opened();
    write(false);
    updateTicker();
}

void ResumeRecorder::onStateChanged(Playback::State state)
{
    if (m_finished)
        return;
    // Stopped to Playing is an opening; Paused to Playing is the same song going on, so it keeps
    // its opening time and its settled mark.
    const bool opening = state == Playback::State::Playing && m_lastState == Playback::State::Stopped;
    m_lastState = state;
    if (opening) {
        // Written before the event loop lets the engine open the file: a
        // song that crashes the player is known as one at the next start.
        opened();
        write(false);
        m_openingWritten = true;
        updateTicker();
    }
    // An opening is written a second time from flush(), with what the media component reports by
    // then.
    schedule();
}

void ResumeRecorder::onSeeked(qint64 ms)
{
    if (m_finished)
        return;
    // The target is kept because currentPosition() need not show it yet when the snapshot is
    // taken. A second seek before the write replaces the first.
    m_seekTo = ms;
    schedule();
}

void ResumeRecorder::schedule()
{
    m_dirty = true;
    m_deferred.start();
}

// Looks at the state as it is now, not at each change on the way: a stop followed by a play within
// one event is not recorded as an end. Clearing m_openingWritten here limits it to a song start
// that comes before this call; a later one is a new song and is written.
void ResumeRecorder::flush()
{
    m_openingWritten = false;
    if (m_finished || !m_dirty)
        return;
    const Playback::State state = m_media.state();
    if (state == Playback::State::Stopped)
        m_ended = true;
    write(false);
    updateTicker();
}

// Makes at most one write a call. Standing paused counts towards settling, but the periodic write
// needs Playing, as a paused place does not move. With a last write at 3000 on the clock, the next
// periodic one comes at the first tick from 13000 on.
void ResumeRecorder::tick()
{
    if (m_finished || m_openedOnClock < 0)
        return;
    const qint64 now = m_clock.nowMs();
    if (!m_settled && m_media.state() != Playback::State::Stopped && now - m_openedOnClock >= SettledMs) {
        m_settled = true;
        write(false);
    } else if (m_media.state() == Playback::State::Playing && now - m_lastWriteOnClock >= PeriodMs) {
        write(false);
    }
    updateTicker();
}

void ResumeRecorder::updateTicker()
{
    // A song paused before it has settled still needs ticks; once settled and paused, nothing is
    // due until the state changes.
    const bool due = m_media.state() == Playback::State::Playing
                     || (!m_settled && m_media.state() != Playback::State::Stopped);
    // Starting a running timer would begin its interval anew, and calls that come often enough
    // could keep it from firing.
    if (due && !m_ticker.isActive() && !m_finished)
        m_ticker.start();
    else if (!due || m_finished)
        m_ticker.stop();
}

// The clean end goes into this one point and not into m_ended, so if the session goes on after
// all, the next write says again that the song is open.
void ResumeRecorder::writeNow()
{
    if (!m_finished && m_openedOnClock >= 0)
        write(true);
}

void ResumeRecorder::finish()
{
    if (m_finished)
        return;
    // Comes before m_finished is set, since writeNow() writes nothing after that.
    writeNow();
    m_finished = true;
    m_ticker.stop();
    m_settleCheck.stop();
    m_deferred.stop();
}

// Gathers the point from the session, the media component and the file on disk, without changing
// the recorder.
ResumePoint ResumeRecorder::snapshot() const
{
    ResumePoint point;
    point.path = m_playback.currentFile();
    // The row the song was started from, while the list still holds it there.
    const int n = qMin(m_session.entryCount(), PathTable::Capacity);
    const int selected = m_session.selectedRow();
    if (selected >= 0 && selected < n && m_session.songs().at(selected) == point.path)
        point.row = selected;
    // Used when the selection has moved to another entry. With the same path in the list twice,
    // the first is taken; with none, row stays -1.
    for (int i = 0; i < n && point.row < 0; ++i)
        if (m_session.songs().at(i) == point.path)
            point.row = i;
    point.state = m_media.state();
    // An m3u's place is within one of its songs: it starts again from its first.
    const bool inList = m_media.status().inList();
    // A waiting seek target goes before the reported position, which may still be the old one.
    point.positionMs = point.state == Playback::State::Stopped || inList ? 0 : m_seekTo.value_or(m_media.currentPosition());
    point.durationMs = inList ? 0 : m_media.duration();
    const FileFacts facts = FileFacts::of(point.path);
    point.fileSize = facts.exists ? facts.size : -1;
    point.fileMtimeNs = facts.mtimeNs;
    point.openedAtMs = m_openedAtMs;
    point.settled = m_settled;
    point.ended = m_ended;
    return point;
}

// Does nothing while no file is current, and then keeps the dirty mark and the seek target.
// Otherwise both are used up and the write time is set even when the file could not be written, so
// a failing disk is tried again at the next event or period, not at every tick. m_written and
// m_writes follow successful writes only.
void ResumeRecorder::write(bool cleanEnd)
{
    if (m_playback.currentFile().isEmpty())
        return;
    ResumePoint point = snapshot();
    point.ended = point.ended || cleanEnd;
    m_dirty = false;
    m_seekTo.reset();
    m_lastWriteOnClock = m_clock.nowMs();
    if (m_file.write(point)) {
        m_written = point;
        ++m_writes;
    }
}
