// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/listplayer.h"

#include "playback/failurelimit.h"
#include "playback/m3u.h"
#include "playlist/songtitle.h"

#include <QMetaObject>

ListPlayer::ListPlayer(Engine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&m_engine, &Engine::endOfStream, this, &ListPlayer::onEngineEnd);
    connect(&m_engine, &Engine::error, this, &ListPlayer::onEngineError);
    connect(&m_engine, &Engine::heard, this, [this] { m_failures = 0; });
    connect(&m_engine, &Engine::nextStarted, this, &ListPlayer::onNextStarted);
}

void ListPlayer::setUpcoming(const SongSequence &songs)
{
    m_upcoming = songs;
    giveSequence();
}

SongSequence ListPlayer::sequence() const
{
    SongSequence songs;
    for (int i = m_index + 1; m_index >= 0 && i < count(); ++i)
        songs.append({m_songs[size_t(i)], -1, i, m_listSerial});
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

void ListPlayer::onNextStarted(const UpcomingSong &song)
{
    if (m_index >= 0 && song.listEntry >= 0) {
        m_index = song.listEntry;
        giveSequence();
        emit entryStarted(m_songs[size_t(m_index)], m_index + 1, count(), m_named);
        return;
    }
    ++m_opening;
    m_named = song.path;
    m_songs.clear();
    m_index = -1;
    if (!m_upcoming.isEmpty())
        m_upcoming.removeFirst();
    giveSequence();
    emit nextStarted(m_named);
}

void ListPlayer::setFile(const QByteArray &path)
{
    ++m_opening;
    m_named = path;
    m_songs.clear();
    m_index = -1;
    m_upcoming.clear();
    m_engine.setFile(isM3u(path) ? QByteArray() : path);
}

void ListPlayer::play()
{
    const bool fresh = m_engine.state() == Engine::State::Stopped;
    if (isM3u(m_named) && fresh)
        startList();
    else
        m_engine.play();
    if (fresh)
        giveSequence();
}

void ListPlayer::stop()
{
    m_index = -1;
    m_engine.stop();
}

void ListPlayer::startList()
{
    const M3uEntries list = readM3u(m_named);
    if (!list.error.isEmpty()) {
        // As the engine does: never from inside play(), and only for this naming.
        const quint64 opening = m_opening;
        const QString title = displayText(songTitle(m_named));
        QMetaObject::invokeMethod(
            this,
            [this, error = list.error, title, opening] {
                if (opening != m_opening)
                    return;
                emit songFailed(error, title);
                emit failed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    m_songs = list.songs;
    m_listSerial = nextSequenceSerial();
    m_index = 0;
    m_failures = 0;
    startEntry();
}

void ListPlayer::startEntry()
{
    const QByteArray &song = m_songs[size_t(m_index)];
    m_engine.setFile(song);
    emit entryStarted(song, m_index + 1, count(), m_named);
    m_engine.play();
    giveSequence();
}

void ListPlayer::onEngineEnd()
{
    if (m_index >= 0 && m_index + 1 < count()) {
        ++m_index;
        startEntry();
        return;
    }
    m_index = -1;
    emit endOfStream();
}

void ListPlayer::onEngineError(const QString &reason)
{
    const QString title = displayText(songTitle(m_engine.file()));
    const QString text = title.isEmpty() ? reason : tr("Cannot play %1: %2").arg(title, reason);
    emit songFailed(text, title);
    if (m_index < 0) {
        emit failed(text);
        return;
    }
    const int limit = failuresBeforeStop(count());
    if (++m_failures < limit) {
        onEngineEnd();
        return;
    }
    m_index = -1;
    emit failed(
        tr("%n songs in a row of %1 could not be played.", nullptr, limit).arg(displayText(songTitle(m_named))));
}
