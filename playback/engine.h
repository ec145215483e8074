// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"
#include "playback/songsequence.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// What plays one song at a time and the songs that follow it with no gap:
// the list player and the media player drive it, a test hands in a fake.
// Every signal comes on the thread that made it, from its event loop, never
// from inside a call. Positions and lengths are milliseconds.
//
// Contract:
// - setFile() names what the next play() opens from its start, and stops
//   what plays; file() is the song heard now (once its sound has begun).
// - setSequence() gives what would follow the playing song, whole, at each
//   change. The engine may go on to the first of it with no gap:
//   nextStarted() then names it, and it is file() from its first sample. A
//   song read ahead that the sequence no longer names where it was taken
//   (with its serial) is never heard: the playing song ends there.
// - endOfStream() comes once when the song has played to its end, never
//   after stop(), never for a song that cannot be played: error() instead.
// - heard() comes once half a second of an opening has played.
// - A stream (an http or https address) is never read ahead and never ends
//   by itself: a break is tried again (reconnectingChanged()), a failure to
//   reach it is error(); it has no length and no seek.
class Engine : public QObject
{
    Q_OBJECT
public:
    using State = Playback::State;
    // What counts as heard: less than this ends as if nothing had played.
    static constexpr qint64 HeardMs = 500;

    using QObject::QObject;

    virtual void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder) = 0;
    virtual QByteArray file() const = 0;
    virtual void setSequence(const SongSequence &songs) = 0;
    // Opens the file and plays from its start when stopped, resumes when paused.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    virtual State state() const = 0;
    virtual qint64 position() const = 0; // 0 when stopped
    virtual qint64 duration() const = 0; // 0 while unknown
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(double volume) = 0; // 0..1
    virtual double volume() const = 0;
    // "title", "artist", "album", "albumArtist", "trackNumber" of the song
    // heard, where it has them.
    virtual QMap<QString, QString> tags() const = 0;
    // The picture its tags carry (the file's own bytes); empty when none.
    virtual QByteArray picture() const = 0;

signals:
    // A song of the sequence was read ahead.
    void songTaken();
    // The song read ahead is heard from now on: it is file() now.
    void nextStarted(const UpcomingSong &song);
    void stateChanged(Playback::State state);
    void durationChanged(qint64 ms);
    void endOfStream();
    void playing(); // the opened file has begun to play
    void heard();
    // The automatic output found no sound device and plays silently; once
    // for each opening.
    void noSoundOutput();
    // The desktop's output opens again: the song goes on there.
    void soundOutputFound();
    void tagsChanged();
    void error(const QString &message);
    // A stream fills its buffer (percent), or plays again (-1).
    void bufferingChanged(int percent);
    // A stream that played broke and is being tried again, or is back.
    void reconnectingChanged(bool reconnecting);
};
