// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

// The media player control: names a file, plays and stops it, reports the
// position, and tells when the media has played to its end.
//
// Contract:
// - setFileName() names the media the next play() starts; a non-empty name
//   stops what plays. fileName() returns the name last set.
// - endOfStream() is raised once each time the media plays to its end, never
//   after stop() and never for a file that cannot be played.
// - playing() is raised once the named media has really been heard: half a
//   second of it has played. A file that ends before that (a header with no
//   sound, a truncated file) raises endOfStream() without it.
// - error() is raised instead when the named file cannot be played; it comes
//   later, from the event loop, never from inside play().
// - currentPosition() is in milliseconds; 0 when nothing is loaded.
// - setUpcoming() names the files that would follow the playing one, in
//   order, as far as they are known. The component may go on to the first
//   with no gap instead of raising endOfStream(): then nextStarted() comes
//   when its sound begins, and fileName() reports it from then on. A new
//   list replaces the old; one whose first file differs from the one
//   already being readied means that one is never heard.
// What the desktop's media controls need besides (MPRIS):
// - play() on a paused song resumes it; pause() holds a playing one.
// - state(), duration() (milliseconds, 0 while unknown), volume() (0 to 100) and
//   tags() (title, artist and album, where the file has them) each raise
//   their own changed signal.
class MediaComponent : public QWidget
{
    Q_OBJECT
public:
    using State = Playback::State;

    using QWidget::QWidget;

    virtual void setFileName(const QByteArray &path) = 0;
    virtual QByteArray fileName() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual qint64 currentPosition() const = 0;
    virtual void setUpcoming(const QList<QByteArray> &files) = 0;

    virtual void pause() = 0;
    virtual State state() const = 0;
    virtual qint64 duration() const = 0;
    virtual void seek(qint64 ms) = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int percent) = 0;
    virtual QMap<QString, QString> tags() const = 0;

signals:
    void endOfStream(qint32 result);
    // The first of the upcoming files is heard now, with no gap.
    void nextStarted();
    void playing();
    void error(const QString &message);
    void stateChanged(Playback::State state);
    void durationChanged(qint64 ms);
    void volumeChanged(int percent);
    void tagsChanged();
};
