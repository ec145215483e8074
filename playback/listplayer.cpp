// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/listplayer.h"

#include "playback/failurelimit.h"
#include "playback/m3u.h"
#include "playlist/songtitle.h"

#include <QMetaObject>

ListPlayer::ListPlayer(GstEngine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&m_engine, &GstEngine::endOfStream, this, &ListPlayer::onEngineEnd);
    connect(&m_engine, &GstEngine::error, this, &ListPlayer::onEngineError);
    connect(&m_engine, &GstEngine::heard, this, [this] { m_failures = 0; });
}

void ListPlayer::setFile(const QByteArray &path)
{
    ++m_opening;
    m_named = path;
    m_songs.clear();
    m_index = -1;
    m_engine.setFile(isM3u(path) ? QByteArray() : path);
}

void ListPlayer::play()
{
    if (isM3u(m_named) && m_engine.state() == GstEngine::State::Stopped)
        startList();
    else
        m_engine.play();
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
    emit failed(tr("%1 songs in a row of %2 could not be played.").arg(limit).arg(displayText(songTitle(m_named))));
}
