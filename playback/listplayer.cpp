// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/listplayer.h"

#include "playback/failurelimit.h"
#include "playback/m3u.h"
#include "playback/streamaddress.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"

#include <QMetaObject>

// Plays one naming on the engine, a song or an m3u, and turns the engine's signals into status.
// setFile() names it; play() starts the engine, or reads the list and opens its first entry. From
// then on the engine moves by itself (onNextStarted()) or reports an end or error, which opens the
// next entry or ends the list. Each change of place or of the upcoming songs gives the engine the
// whole sequence again. The place in the list is kept in m_status, counted from 1.
ListPlayer::ListPlayer(Engine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&m_engine, &Engine::endOfStream, this, &ListPlayer::onEngineEnd);
    connect(&m_engine, &Engine::error, this, &ListPlayer::onEngineError);
    // Sound ends a row of failures: two failures, a song heard, then a failure leaves the count at
    // 1.
    connect(&m_engine, &Engine::heard, this, [this] { m_failures = 0; });
    connect(&m_engine, &Engine::nextStarted, this, &ListPlayer::onNextStarted);
    connect(&m_engine, &Engine::noSoundOutput, this, [this] {
        m_status.silent = true;
        emit statusChanged();
    });
    connect(&m_engine, &Engine::soundOutputFound, this, [this] {
        m_status.silent = false;
        emit statusChanged();
    });
    connect(&m_engine, &Engine::bufferingChanged, this, [this](int percent) {
        m_status.buffering = percent;
        emit statusChanged();
    });
    connect(&m_engine, &Engine::reconnectingChanged, this, [this](bool reconnecting) {
        m_status.reconnecting = reconnecting;
        emit statusChanged();
    });
}

void ListPlayer::setUpcoming(const SongSequence &songs)
{
    m_upcoming = songs;
    giveSequence();
}

SongSequence ListPlayer::sequence() const
{
    SongSequence songs;
    // With listEntry 2 of 5, index() is 1, so entries 2, 3 and 4 follow; each carries its place,
    // which onNextStarted() reads back.
    for (int i = index() + 1; inList() && i < count(); ++i)
        songs.append({m_songs[size_t(i)], -1, i, m_listSerial, m_order});
    for (const UpcomingSong &song : m_upcoming) {
        if (isM3u(song.path))
            break; // a list starts as a new naming does
        songs << song;
    }
    return songs;
}

void ListPlayer::giveSequence()
{
    const SongSequence songs = sequence();
    m_engine.setSequence(songs);
    emit sequenceGiven(songs);
}

// Emits nothing: the caller emits statusChanged() once its other changes are made.
void ListPlayer::begin(const QByteArray &song, bool opened)
{
    m_status.song = song;
    ++m_status.begun;
    m_status.failure.clear();
    m_status.failedTitle.clear();
    m_status.buffering = -1;
    m_status.reconnecting = false;
    // Each opening tries the sound output anew; a song that follows plays where the one before did.
    if (opened)
        m_status.silent = false;
}

// m_songs stays, so count() still gives the list's length; index() is -1 from here on.
void ListPlayer::leaveList()
{
    m_status.listEntry = 0;
    m_status.listCount = 0;
    m_status.list.clear();
}

void ListPlayer::showFailure(const QString &text, const QString &title)
{
    m_status.failure = text;
    m_status.failedTitle = title;
    emit statusChanged();
}

void ListPlayer::onNextStarted(const UpcomingSong &song)
{
    if (inList() && song.listEntry >= 0) {
        // From a 0-based place to one counted from 1: entry 3 is shown as 4.
        m_status.listEntry = song.listEntry + 1;
        begin(m_songs[size_t(song.listEntry)], false);
        // The list's part of what follows is one shorter: the engine is told,
        // as the playlist above is never told of the list's songs.
        giveSequence();
        emit statusChanged();
        return;
    }
    // A playlist's song: the name of what plays, told up to the one that
    // gives what follows it. What was given stays valid until then.
    ++m_opening;
    m_played = true;
    m_status.named = song.path;
    leaveList();
    begin(song.path, false);
    m_songs.clear();
    // The song that began was the first upcoming one, so it no longer follows.
    if (!m_upcoming.isEmpty())
        m_upcoming.removeFirst();
    emit statusChanged();
    emit nextStarted(song);
}

void ListPlayer::setFile(const QByteArray &path, SongOrder order)
{
    m_status.named = path;
    // Returns before m_opening moves, so a failure queued for the earlier naming is still told.
    if (path.isEmpty()) {
        emit statusChanged();
        return;
    }
    ++m_opening;
    m_played = false;
    m_order = order;
    m_songs.clear();
    m_upcoming.clear();
    // The engine never gets the m3u itself: startEntry() names its songs one by one.
    m_engine.setFile(isM3u(path) ? QByteArray() : path, order);
    leaveList();
    begin(path, true);
    emit statusChanged();
}

void ListPlayer::play()
{
    // Taken before the engine plays, as it is needed again below.
    const bool fresh = m_engine.state() == Engine::State::Stopped;
    if (isM3u(m_status.named) && fresh) {
        startList();
    } else {
        // On the first play setFile() has already begun the song; beginning it here too would
        // count it twice.
        if (fresh && m_played && !m_status.named.isEmpty()) {
            // The same song from its start again.
            begin(m_status.named, true);
            emit statusChanged();
        }
        m_engine.play();
    }
    m_played = true;
    if (fresh)
        giveSequence();
}

void ListPlayer::stop()
{
    // Asked first, as leaveList() clears the answer.
    const bool wasInList = inList();
    leaveList();
    m_engine.stop();
    if (wasInList)
        emit statusChanged();
}

void ListPlayer::startList()
{
    const M3uEntries list = readM3u(m_status.named);
    if (!list.error.isEmpty()) {
        // As the engine does: never from inside play(), and only for this naming.
        const quint64 opening = m_opening;
        const QString title = displayText(songTitle(m_status.named));
        QMetaObject::invokeMethod(
            this,
            [this, error = list.error, title, opening] {
                if (opening != m_opening)
                    return;
                showFailure(error, title);
                emit failed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    m_songs = list.songs;
    m_listSerial = nextSequenceSerial();
    m_status.list = m_status.named;
    m_status.listCount = count();
    m_status.listEntry = 1;
    m_failures = 0;
    startEntry();
}

// Needs listEntry between 1 and count().
void ListPlayer::startEntry()
{
    const QByteArray &song = m_songs[size_t(index())];
    m_engine.setFile(song, m_order);
    begin(song, true);
    emit statusChanged();
    m_engine.play();
    giveSequence();
}

void ListPlayer::onEngineEnd()
{
    // Also reached from onEngineError() to skip a song. In a list of 3, entry 3 has index 2, and 2
    // + 1 is not below 3, so the list ends.
    if (inList() && index() + 1 < count()) {
        ++m_status.listEntry;
        startEntry();
        return;
    }
    if (inList()) {
        leaveList();
        emit statusChanged();
    }
    emit endOfStream();
}

void ListPlayer::onEngineError(const QString &reason)
{
    // A station is named by its host, never with a user name or password.
    const QByteArray named = m_engine.file();
    const QString title = isStreamUrl(named) ? stationHost(named) : displayText(songTitle(named));
    const QString text = title.isEmpty() ? reason : tr("Cannot play %1: %2").arg(title, reason);
    // Told before any skip, since begin() of the next song clears it.
    showFailure(text, title);
    if (!inList()) {
        emit failed(text);
        return;
    }
    const int limit = failuresBeforeStop(count());
    // With a limit of 3, two failures in a row go on to the next entry and the third stops the
    // list. A failure below the limit on the last entry ends it as a normal end.
    if (++m_failures < limit) {
        onEngineEnd();
        return;
    }
    // Copied because leaveList() clears it and the message below names it.
    const QByteArray list = m_status.list;
    leaveList();
    emit statusChanged();
    emit failed(tr("%n songs in a row of %1 could not be played.", nullptr, limit).arg(displayText(songTitle(list))));
}
