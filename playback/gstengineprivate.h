// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What gstengine.cpp (the pipeline and its streaming threads) and
// gstenginebus.cpp (its bus messages, on the main thread) share; the thread
// model is written at the top of gstengine.cpp.

#include "playback/gstengine.h"
#include "playback/gststartup.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeter.h"
#include "playback/songfile.h"
#include "playback/songtimeline.h"

#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

// Posted on the bus from the streaming threads, so they come in order with GStreamer's own.
inline const char *const QueueTakenMessage = "musicplayer-queue-taken";
inline const char *const FirstSampleMessage = "musicplayer-first-sample";

using Locked = std::unique_lock<std::mutex>;

inline qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds / GST_MSECOND;
}

struct GstEngine::Private
{
    explicit Private(GstEngine *engine, Output kind) : q(engine), output(kind) {}

    GstEngine *q;
    const Output output;
    GstElement *playbin = nullptr;
    GstElement *sink = nullptr;
    GstBus *bus = nullptr;
    QByteArray file;
    SongOrder fileOrder = SongOrder::InOrder; // the play order file is taken in
    State state = State::Stopped;
    double volume = 1.0;
    qint64 duration = 0;
    bool started = false; // playing() sent for this opening
    bool heard = false;   // heard() sent for this opening
    // What this opening found no decoder for: audio, or only something else.
    bool missingAudioDecoder = false;
    bool missingOtherDecoder = false;
    // A decoder was missing, for the song playing or the one read ahead: a
    // song read ahead says so before it arrives, and its error may come as
    // a mere stream error after.
    bool decoderWanted = false;
    bool retriedWithLater = false; // this song, once more with the plugins read in when wanted
    bool openingSampleSeen = false; // the opened file's own first sample is no song change
    bool silentFallback = false;    // the automatic output found no device: a new one is tried next time
    QMap<QString, QString> tags;
    // Counts openings, so an error queued for one is dropped once another began.
    quint64 opening = 0;
    quint64 halts = 0;       // counts stops, so an error held back is dropped after one
    quint64 playingSong = 0; // the number the sink gives the playing song's sound
    QTimer heardCheck;
    QTimer arrival; // the next song read ahead is due
    QTimer release;
    QTimer outputRetry; // while playing silently: is the desktop's output back?
    SteadyClock clock;

    // Under lock.
    std::mutex lock;
    SongTimeline timeline{clock};
    std::deque<SongFile> files; // the opened song's, then one for each song read ahead
    bool readingAhead = false;  // false while stopped or stopping
    qint64 playingLengthMs = 0; // the playing song's length, learned as it was read to its end
    QByteArray captured;

    // The sink's thread only.
    bool awaitFirstBuffer = false;
    GstSegment segment{};
    // Numbers each song's sound as it reaches the sink; songs numbered
    // above silenceAbove are dropped there, unheard.
    std::atomic<quint64> songs{0};
    std::atomic<quint64> silenceAbove{std::numeric_limits<quint64>::max()};
    std::atomic<int> rate{0};
    std::atomic<bool> outputIsFallback{false};

    // Loudness (gstloudness.cpp). The settings hold from the pipeline's making on.
    struct SongGain
    {
        FileKey key;
        GainTags tags;
        SongOrder order = SongOrder::InOrder; // shuffled: the track's own gain in auto mode
    };
    LoudnessSettings loudness = LoudnessSettings::off();
    std::shared_ptr<LoudnessCache> loudnessCache;
    std::unique_ptr<LoudnessMeter> meter;
    GstPad *gainSink = nullptr;       // rgvolume's, where each song's gain is told
    std::deque<SongGain> gainsAhead;  // under lock: a song's for each uri given, until its sound begins
    SongGain streamGain;              // the gain stage's thread: the song whose sound passes now
    bool gainDue = false;             // the gain stage's thread: its first sample is next

    GstElement *makeGainStage();
    static GstPadProbeReturn onGainData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    void applyGain();
    // What its own tags say of path's loudness (reads the file: no lock held).
    SongGain gainOf(const SongFile &song, const QByteArray &path) const;
    // Asks the meter for the songs that follow, and for the playing one.
    void measureAhead(const SongSequence &songs);

    // Streaming threads.
    static void onAboutToFinish(GstElement *playbin, gpointer self);
    static GstPadProbeReturn onSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static void onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer self);
    void readNextAhead(GstElement *playbin);

    // Main thread.
    bool ensurePipeline();
    GstElement *makeSink();
    void installSink();
    void openSong(std::shared_ptr<SongFile> song);
    void setState(State next);
    void halt(bool release);
    void resetPipeline(GstState target);
    void reopenAt(qint64 ms);
    // The desktop's output is back: the song goes on there from where it is.
    void retryOutput();
    void fail(const QString &message);
    void resetOpening();
    void checkHeard(qint64 position);
    qint64 queriedPosition() const;
    void scheduleArrival();
    // The songs read ahead whose start is due (onlyWhenDue), or all of them
    // (an end or an error came first); false when one was not wanted and
    // the playing song ended there, or what a change set off stopped.
    bool arriveSongs(bool onlyWhenDue);
    bool arrived(const std::optional<SongTimeline::Arrival> &arrival);
    void startArrived(const TakenSong &taken);

    static int onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void onEndOfStream();
    void onError(GstMessage *message);
    bool retryWithLaterPlugins(const GError *err);
    // Tells the failure once the playing song's end has played (before: the
    // sink's position at the last look, -1 for none).
    void failWhenPlayedOut(GstMessage *message, qint64 before);
    // The lengths of the playing song and of those read ahead, where their decoders know them.
    void learnLengths();
    void reportError(GstMessage *message);
    void onStateChanged(GstMessage *message);
    void onTags(GstMessage *message);
    void onElementMessage(GstMessage *message);
    void onDurationKnown();
    void onApplicationMessage(GstMessage *message);
    void onFirstSample(qint64 runningTimeNs);
    // The length of the song opened as uri (SongFile::uri()); 0 while unknown.
    qint64 lengthOf(const QByteArray &uri) const;
    bool readAheadEmpty(const Locked &) const { return timeline.readAhead().isEmpty(); }
};
