// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/engine.h"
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

    // Names what the next play() starts and stops what plays; a list is read
    // when it plays.
    void setFile(const QByteArray &path);
    // Starts what was named from its start when stopped; resumes when paused.
    void play();
    void stop();
    // What follows what was named, in order (an m3u among them is not read
    // ahead: it starts as a new naming does).
    void setUpcoming(const SongSequence &songs);

    // While a song of a list plays: which (0-based) of how many.
    bool inList() const { return m_index >= 0; }
    int index() const { return m_index; }
    int count() const { return int(m_songs.size()); }

signals:
    // A song of the list is started, number of count.
    void entryStarted(const QByteArray &song, int number, int count, const QByteArray &list);
    // A song (or the list itself) cannot be played: text says so, naming title.
    void songFailed(const QString &text, const QString &title);
    // What was named has played to its end (a list: its last song).
    void endOfStream();
    // The first upcoming file is heard now, with no gap: it is what is named.
    void nextStarted(const QByteArray &path);
    // What was named stopped for failure; after songFailed().
    void failed(const QString &message);
    // What follows the playing song was given to the engine.
    void sequenceGiven(const SongSequence &songs);

private:
    void startList();
    void startEntry();
    void onEngineEnd();
    void onEngineError(const QString &reason);
    void onNextStarted(const UpcomingSong &song);
    // What follows the song that plays, in order: the rest of the list, then
    // the upcoming files up to the first m3u.
    SongSequence sequence() const;
    void giveSequence();

    Engine &m_engine;
    QByteArray m_named;
    std::vector<QByteArray> m_songs; // the list's songs while one of them plays
    int m_index = -1;
    quint64 m_listSerial = 0;        // what the list's songs are named under
    SongSequence m_upcoming;
    int m_failures = 0;    // in a row, inside the list
    quint64 m_opening = 0; // counts namings, so a failure queued for one is dropped after another
};
