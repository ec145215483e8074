// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"
#include "playback/playbackstatus.h"
#include "playback/songsequence.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// The media player control: names a file, plays and stops it, reports the
// position, and tells when the media has played to its end. It is no
// widget: a panel shows and drives it.
//
// Contract:
// - setFileName() names the media the next play() starts, in the play order
//   it is taken in (its gain follows it: loudness.h; an m3u's songs all
//   follow in it); a non-empty name stops what plays. fileName() returns the
//   name last set.
// - endOfStream() is raised once each time the media plays to its end, never
//   after stop() and never for a file that cannot be played.
// - playing() is raised once the named media has really been heard: half a
//   second of it has played. A file that ends before that (a header with no
//   sound, a truncated file) raises endOfStream() without it.
// - error() is raised instead when the named file cannot be played; it comes
//   later, from the event loop, never from inside play().
// - currentPosition() is in milliseconds; 0 when nothing is loaded.
// - seek() right after play() (or play() and pause()) is kept until the
//   song is open: it begins there. seeked() is raised with each seek asked.
// - setUpcoming() names the songs that would follow the playing one, in
//   order, as far as they are known (songsequence.h). The component may go
//   on to the first with no gap instead of raising endOfStream(): then
//   nextStarted() comes with that song, as it was named, when its sound
//   begins, and fileName() reports it from then on. Each song follows in the
//   order it names. A new sequence replaces the old; a song already being
//   readied that it no longer names, with its serial, is never heard. What
//   was named before it stays wanted until then: one new sequence after each
//   nextStarted() is enough.
// What the desktop's media controls need besides (MPRIS):
// - play() on a paused song resumes it; pause() holds a playing one.
// - state(), duration() (milliseconds, 0 while unknown), volume() (0 to 100) and
//   tags() (title, artist, album, albumArtist, trackNumber, and artUrl for a
//   picture in the file, where it has them) each raise their own changed signal.
// What its face shows besides: status(), raising statusChanged() at each
// change of it (playbackstatus.h).
class MediaComponent : public QObject
{
    Q_OBJECT
public:
    using State = Playback::State;

    using QObject::QObject;

    virtual void setFileName(const QByteArray &path, SongOrder order = SongOrder::InOrder) = 0;
    virtual QByteArray fileName() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual qint64 currentPosition() const = 0;
    virtual void setUpcoming(const SongSequence &songs) = 0;

    virtual void pause() = 0;
    virtual State state() const = 0;
    virtual qint64 duration() const = 0;
    virtual void seek(qint64 ms) = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int percent) = 0;
    virtual QMap<QString, QString> tags() const = 0;
    virtual PlaybackStatus status() const = 0;

signals:
    void endOfStream(qint32 result);
    // The first of the upcoming songs is heard now, with no gap.
    void nextStarted(const UpcomingSong &song);
    void playing();
    void error(const QString &message);
    void stateChanged(Playback::State state);
    void durationChanged(qint64 ms);
    void seeked(qint64 ms);
    void volumeChanged(int percent);
    void tagsChanged();
    void statusChanged();
};
