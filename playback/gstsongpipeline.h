// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackclock.h"
#include "playback/songreader.h"
#include "playback/songrecord.h"
#include "playback/songtimeline.h"

#include <QByteArray>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Threads, and what each owns.
//
// - The main thread (Qt's event loop, which runs GLib's main context and so
//   the bus watch) owns GstEngine (gstengine.cpp, gstenginebus.cpp): the
//   state, the opened song, the timers and every signal. It makes, hands
//   songs to and resets this pipeline.
// - playbin's streaming threads call in here, and only here, at three
//   places: onAboutToFinish, on the thread that has read the playing song to
//   its end, takes the next song of the plan and hands it to playbin;
//   onSinkData (and onCaptured), on the sink's thread, numbers each song's
//   sound as it arrives, finds its first sample and drops what must not be
//   heard; onGainData, on the same thread before the sink, tells the gain
//   stage each song's gain at its first sample. None waits for the main
//   thread: what they find reaches it as bus messages, in order with
//   GStreamer's own.
// - One lock guards what both sides touch: the timeline (what follows, what
//   was read ahead), the queue of song records and the captured samples. It
//   is held only to read or change those, never across a call into
//   GStreamer or a file operation, so no thread waits on one that is
//   blocked. Functions that need it held take a `const Locked &`.
// - The sink's song numbers are atomics, written on the sink's thread and
//   read on the main thread.
// - With the desktop's output, every state change and seek the main thread
//   asks for runs on the pipeline's own call thread (call()), the main
//   thread waiting for it at most CallBound: a sound server that does not
//   answer holds that thread, never the window. A pipeline whose call did
//   not return is stuck: the engine abandons it to a thread that waits for
//   the call, takes it down and frees it with its records (abandon()).
//
// A song read ahead goes: taken from the plan (about-to-finish), noticed on
// the main thread (QueueTakenMessage), its first sample at the sink
// (FirstSampleMessage, with when it is due), then at that time either the
// playing song or, when the plan no longer wants it, the end of the one
// before.

// Posted on the bus from the streaming threads, so they come in order with GStreamer's own.
inline const char *const QueueTakenMessage = "musicplayer-queue-taken";
inline const char *const FirstSampleMessage = "musicplayer-first-sample";

using Locked = std::unique_lock<std::mutex>;

inline qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds / GST_MSECOND;
}

class GstSongPipeline
{
public:
    // Automatic: the desktop's sound output. Silent: a clocked sink that
    // plays in real time and makes no sound. Capture: Silent, keeping every
    // sample it plays as 16-bit mono.
    enum class Output { Automatic, Silent, Capture };
    // What the desktop's output is made of: autoaudiosink unless a test names its own.
    using SinkMaker = std::function<GstElement *()>;
    // How long the main thread waits for a call that may wait on the sound
    // server: what the window does on top still answers within 250 ms.
    static constexpr std::chrono::milliseconds CallBound{200};

    GstSongPipeline(Output output, const PlaybackClock &clock, SinkMaker desktopSink = {});
    ~GstSongPipeline();
    GstSongPipeline(const GstSongPipeline &) = delete;
    GstSongPipeline &operator=(const GstSongPipeline &) = delete;

    // Main thread. playbin with its sink, and with a gain stage at preampDb
    // when one is given; reader tells what each song is. False when GStreamer
    // has no playbin.
    bool make(std::shared_ptr<const SongReader> reader, std::optional<double> preampDb, GstBusFunc onBus,
              gpointer busData);
    bool isMade() const { return m_playbin != nullptr; }
    bool hasGainStage() const { return m_gainSink != nullptr; }
    // What each song read ahead from now on is, and the preamp the gain
    // stage plays the next song to start at; main thread.
    void setReader(std::shared_ptr<const SongReader> reader);
    void setPreampAtNextSong(double preampDb) { m_preampDue = preampDb; }
    GstElement *playbin() const { return m_playbin; }
    GstElement *sink() const { return m_sink; }
    Output output() const { return m_output; }
    // A new sink in place of the old (the pipeline is down to nothing).
    void replaceSink();
    // What the desktop's sinks are made of from the next replaceSink() on.
    void setDesktopSink(SinkMaker make) { m_desktopSink = std::move(make); }
    // Output::Automatic: the sinks made from now on are the desktop's
    // output, or the clocked silent one.
    void useDesktopOutput(bool desktop) { m_desktop = desktop; }
    bool usesDesktopOutput() const { return m_output == Output::Automatic && m_desktop; }
    void setPlaysSilently(bool silent) { m_outputIsFallback = silent; }

    // The record of a song opened at its start or again elsewhere (the
    // pipeline is at READY or below): the only one from now on, read ahead
    // from again. What the song read ahead of it is gone.
    void handOpening(SongRecord record);
    // Down to target: nothing is read ahead any more, what the pipeline said
    // is dropped, and every record goes but the file playbin still names,
    // which stays open until the next song is handed, so that its uri never
    // names a closed or reused descriptor.
    // False when the pipeline is stuck: the records stay as they were.
    bool reset(GstState target);
    bool setState(GstState state);
    bool hasSong() const { return m_hasSong; }

    // Runs job on playbin: on the call thread within CallBound when the
    // output is the desktop's, else here. False when it did not return in
    // time, or an earlier one has not yet: the pipeline is stuck. job must
    // hold nothing of the caller's, who may be gone by the time it runs.
    bool call(std::function<void(GstElement *playbin)> job);
    bool isStuck() const { return m_stuck; }
    // Left to a thread of its own, which waits for a stuck call, takes the
    // pipeline down and frees it with its records; its bus tells nothing more.
    static void abandon(std::unique_ptr<GstSongPipeline> pipeline);
    // Down to nothing and freed here, or abandoned when that does not return in time.
    static void release(std::unique_ptr<GstSongPipeline> pipeline);

    // The records, the playing song's first, then one for each song read ahead.
    Locked lock() const { return Locked(m_lock); }
    SongTimeline &timeline(const Locked &) { return m_timeline; }
    std::deque<SongRecord> &records(const Locked &) { return m_records; }

    // The sink's numbering of songs, from the opening on.
    quint64 songsAtSink() const { return m_songs; }
    // What of songs numbered above this has not reached the sink yet never does.
    void silenceAbove(quint64 song) { m_silenceAbove = song; }

    // The length of the song opened as uri (SongFile::uri()), from its own
    // decoder; 0 while unknown or once its source is gone.
    qint64 lengthOf(const QByteArray &uri) const;
    // Where playbin says it is; 0 when it cannot say.
    qint64 queriedPosition() const;

    QByteArray captured() const;
    int capturedRate() const { return m_output == Output::Capture ? m_rate.load() : 0; }

private:
    GstElement *makeSink();
    void installSink();
    GstElement *makeGainStage(double preampDb);
    // The one place playbin is given a song, opened or read ahead: false
    // when one read ahead is no longer wanted.
    enum class Hand { Opening, ReadAhead };
    bool hand(SongRecord record, Hand how);
    void runCalls();
    void stopCalls();

    static void onAboutToFinish(GstElement *playbin, gpointer self);
    void readNextAhead();
    static GstPadProbeReturn onSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static void onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer self);
    static GstPadProbeReturn onGainData(GstPad *pad, GstPadProbeInfo *info, gpointer self);

    const Output m_output;
    SinkMaker m_desktopSink; // main thread
    bool m_desktop = true;
    GstElement *m_playbin = nullptr;
    GstElement *m_sink = nullptr;
    GstBus *m_bus = nullptr;
    GstPad *m_gainSink = nullptr; // rgvolume's, where each song's gain is told
    std::shared_ptr<const SongReader> m_reader; // under lock once made
    SongFile m_named; // main thread: the file playbin names after a reset
    bool m_hasSong = false; // main thread: a handed song is in the pipeline
    bool m_watched = false; // main thread: the engine's watch is on the bus
    bool m_stuck = false;   // main thread: a call did not return in time

    // The call thread and the one call it runs, under m_callLock.
    std::thread m_caller;
    std::mutex m_callLock;
    std::condition_variable m_callWake;
    std::function<void()> m_call;
    bool m_callDone = true;
    bool m_callsEnd = false;

    // Under lock.
    mutable std::mutex m_lock;
    SongTimeline m_timeline;
    std::deque<SongRecord> m_records;
    bool m_readingAhead = false; // false while stopped or stopping
    quint64 m_handed = 0;        // the number of the newest record
    quint64 m_gainNext = 1;      // the gain stage's thread: the record whose sound starts next
    QByteArray m_captured;

    // The sink's thread only, but for the atomics.
    bool m_awaitFirstBuffer = false;
    GstSegment m_segment{};
    std::atomic<quint64> m_songs{0};
    std::atomic<quint64> m_silenceAbove{std::numeric_limits<quint64>::max()};
    std::atomic<int> m_rate{0};
    std::atomic<bool> m_outputIsFallback{false};
    // The gain stage's thread only.
    struct Gain
    {
        double gainDb = 0;
        double peak = 1;
    };
    std::optional<Gain> m_gainDue; // told at the next sample
    static constexpr double NoPreampDue = std::numeric_limits<double>::quiet_NaN();
    std::atomic<double> m_preampDue{NoPreampDue}; // the main thread sets, the gain stage's takes
};
