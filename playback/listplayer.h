// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/engine.h"
#include "playback/playbackstatus.h"
#include "playback/songsequence.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

// What the media component was named, played on the engine: a song, or an
// m3u's songs one after another with one end of media after the last. A song
// of the list that fails is skipped, but after failuresBeforeStop() of them
// in a row the list stops. What follows the playing song (the rest of the
// list, then what is named to follow it) is given to the engine whole, so
// that each song follows the one before with no gap.
class ListPlayer : public QObject
{
    Q_OBJECT
public:
    explicit ListPlayer(Engine &engine, QObject *parent = nullptr);

    // Names what the next play() starts, in the play order it is taken in,
    // and stops what plays; a list is read when it plays. An empty name
    // leaves what plays alone.
    void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder);
    // Starts what was named from its start when stopped; resumes when paused.
    void play();
    void stop();
    // What follows what was named, in order (an m3u among them is not read
    // ahead: it starts as a new naming does).
    void setUpcoming(const SongSequence &songs);

    // What plays, for the face.
    const PlaybackStatus &status() const { return m_status; }
    // While a song of a list plays: which (0-based) of how many.
    bool inList() const { return m_status.inList(); }
    int index() const { return m_status.listEntry - 1; }
    int count() const { return int(m_songs.size()); }

signals:
    void statusChanged();
    // What was named has played to its end (a list: its last song).
    void endOfStream();
    // The first upcoming song is heard now, with no gap: it is what is named.
    void nextStarted(const UpcomingSong &song);
    // What was named stopped for failure; after the status told why.
    void failed(const QString &message);
    // What follows the playing song was given to the engine.
    void sequenceGiven(const SongSequence &songs);

private:
    void startList();
    void startEntry();
    void onEngineEnd();
    void onEngineError(const QString &reason);
    void onNextStarted(const UpcomingSong &song);
    // song begins: from its start (opened), or following the one before with no gap.
    void begin(const QByteArray &song, bool opened);
    void leaveList();
    void showFailure(const QString &text, const QString &title);
    // What follows the song that plays, in order: the rest of the list, then
    // the upcoming files up to the first m3u.
    SongSequence sequence() const;
    void giveSequence();

    Engine &m_engine;
    PlaybackStatus m_status;
    SongOrder m_order = SongOrder::InOrder; // what was named is taken in
    bool m_played = false; // what was named was played since: playing it again begins it again
    std::vector<QByteArray> m_songs; // the list's songs while one of them plays
    quint64 m_listSerial = 0;        // what the list's songs are named under
    SongSequence m_upcoming;
    int m_failures = 0;    // in a row, inside the list
    quint64 m_opening = 0; // counts namings, so a failure queued for one is dropped after another
};
