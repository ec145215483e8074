// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"
#include "playback/playbackstate.h"
#include "playback/songsequence.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

// Plays one audio file at a time through a GStreamer playbin restricted to
// audio, and the songs that follow it with no gap. GStreamer is started on
// the first play, not before, and never by waiting for it. Every signal is
// emitted on the thread that made the engine, from its event loop. Positions
// and lengths are milliseconds.
class GstEngine : public QObject
{
    Q_OBJECT
public:
    // What counts as heard: less than this ends as if nothing had played.
    static constexpr qint64 HeardMs = 500;

    using State = Playback::State;
    // Automatic: the desktop's sound output. Silent: a clocked sink that
    // plays in real time and makes no sound (for tests). Capture: Silent,
    // keeping every sample it plays as 16-bit mono (for tests and benchmarks).
    enum class Output { Automatic, Silent, Capture };

    explicit GstEngine(Output output = Output::Automatic, QObject *parent = nullptr);
    ~GstEngine() override;

    // Starts GStreamer on a thread of its own (gststartup.h). Call once the
    // window is on screen.
    static void warmUp();

    // The file the next play() opens from its start, in the play order it
    // is taken in (its gain follows it); stops what plays.
    void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder);
    // The file that plays now (once its sound has begun).
    QByteArray file() const;

    // What ends would start after the playing song, given whole at each
    // change. As the playing song is about to end, the engine reads the next
    // of these ahead by itself (songTaken()), and that song is the playing
    // one from its first sample on (nextStarted()). A song read ahead that
    // the sequence no longer names where it was taken is never heard: the
    // playing song ends there (endOfStream()). One that cannot be opened is
    // not read ahead: the end comes as endOfStream(), and its own opening
    // fails as any does.
    void setSequence(const SongSequence &songs);

    // Opens the file and plays from its start when stopped, resumes when paused.
    void play();
    void pause();
    void stop();

    State state() const;
    qint64 position() const;  // 0 when stopped
    qint64 duration() const;  // 0 while unknown
    void seek(qint64 ms);
    void setVolume(double volume);  // 0..1
    double volume() const;
    // "title", "artist", "album", "albumArtist", "trackNumber" of the opened
    // file, where it has them, and "artUrl": the file:// URL of its embedded
    // picture, kept in the cache folder.
    QMap<QString, QString> tags() const;

    // How loud each song plays (loudness.h); off until set. Set it before
    // the first play: the pipeline is made with it.
    void setLoudness(const LoudnessSettings &settings);

    // With Output::Capture: the samples played so far (16-bit mono, native
    // order) and their rate; empty otherwise.
    QByteArray captured() const;
    int capturedRate() const;

signals:
    // A song of the sequence was read ahead.
    void songTaken();
    // The song read ahead is heard from now on: it is file() now.
    void nextStarted(const UpcomingSong &song);
    void stateChanged(Playback::State state);
    void durationChanged(qint64 ms);
    void endOfStream();
    void playing(); // the opened file has begun to play
    // Half a second of the opened file has played; once for each opening,
    // before endOfStream() when the file is that long.
    void heard();
    // The automatic output found no sound device and plays silently; once
    // for each opening, right after playing().
    void noSoundOutput();
    // The desktop's output opens again: the song goes on there.
    void soundOutputFound();
    void tagsChanged();
    // path was measured: it plays at its measured gain from its next start.
    void loudnessMeasured(const QByteArray &path);
    void error(const QString &message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
