// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

// GStreamer's own types, declared as its headers do, so that its callbacks
// keep their real C types without its headers here.
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;
typedef struct _GstElement GstElement;

// Plays one audio file at a time through a GStreamer playbin restricted to
// audio. GStreamer is initialised and the pipeline built on the first play,
// not before. Bus messages arrive through the GLib main context that Qt's
// event loop runs, so every signal is emitted on the UI thread. Positions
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

    // Why the file at path cannot be opened before GStreamer sees it (missing,
    // no plain file, unreadable, MIDI without a sound bank); empty when it can.
    static QString unplayableReason(const QByteArray &path);

    // The file the next play() opens from its start; stops what plays.
    void setFile(const QByteArray &path);
    // The file that plays now (once its sound has begun).
    QByteArray file() const;

    // Songs that follow each other with no gap. The queued file is what the
    // playing one goes on to when it is about to end; it is taken then
    // (queuedTaken()), decoded while the end still plays, and becomes the
    // playing file when its first sample is heard (nextStarted()). Empty
    // for none, and false for a file that cannot be opened (it is not
    // queued: the end comes as endOfStream(), and its opening fails as any).
    bool setQueued(const QByteArray &path);
    // The files taken from the queue and not yet heard, in order.
    QList<QByteArray> pending() const;
    // The pending file must not be heard after all: when its first sample
    // is due, playback stops there and endOfStream() tells of the end of the
    // file that played.
    void dropPending();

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
    // "title", "artist" and "album" of the opened file, where it has them.
    QMap<QString, QString> tags() const;

    // With Output::Capture: the samples played so far (16-bit mono, native
    // order) and their rate; empty otherwise.
    QByteArray captured() const;
    int capturedRate() const;

signals:
    // The queued file was taken: a new one may be queued for what follows it.
    void queuedTaken();
    // The pending file's first sample is heard: it is file() now.
    void nextStarted();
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
    void tagsChanged();
    void error(const QString &message);

private:
    struct Private;
    void setState(State state);
    // Stops; release brings the pipeline down to nothing, not only to ready.
    void halt(bool release);
    void resetPipeline(int target); // a GstState
    void reopenAt(qint64 ms);
    void fail(const QString &message);
    bool fellBackToFakeSink() const;
    void checkHeard(qint64 position);
    bool ensurePipeline();
    GstElement *makeSink();
    void resetOpening();
    void onQueueTaken(const QByteArray &path);
    void onFirstSample(qint64 runningTimeNs, qint64 durationNs);
    void commitPending();
    qint64 estimatedPosition() const;

    static void onAboutToFinish(GstElement *playbin, void *self);

    static int onBusMessage(GstBus *bus, GstMessage *message, void *self);
    void onEndOfStream();
    void onError(GstMessage *message);
    void onStateChanged(GstMessage *message);
    void onTags(GstMessage *message);
    void onElementMessage(GstMessage *message);
    void onDurationKnown();
    void onApplicationMessage(GstMessage *message);

    std::unique_ptr<Private> d;
};
