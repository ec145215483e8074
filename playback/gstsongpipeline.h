// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackclock.h"
#include "playback/songreader.h"
#include "playback/songrecord.h"
#include "playback/songtimeline.h"

#include <QByteArray>

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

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

    GstSongPipeline(Output output, const PlaybackClock &clock);
    ~GstSongPipeline();
    GstSongPipeline(const GstSongPipeline &) = delete;
    GstSongPipeline &operator=(const GstSongPipeline &) = delete;

    // Main thread. playbin with its sink, and with a gain stage at preampDb
    // when one is given; reader tells what each song is. False when GStreamer
    // has no playbin.
    bool make(std::shared_ptr<const SongReader> reader, std::optional<double> preampDb, GstBusFunc onBus,
              gpointer busData);
    bool isMade() const { return m_playbin != nullptr; }
    GstElement *playbin() const { return m_playbin; }
    GstElement *sink() const { return m_sink; }
    Output output() const { return m_output; }
    // A new sink in place of the old (the pipeline is down to nothing).
    void replaceSink();
    void setPlaysSilently(bool silent) { m_outputIsFallback = silent; }

    // The record of a song opened at its start or again elsewhere (the
    // pipeline is at READY or below): the only one from now on, read ahead
    // from again. What the song read ahead of it is gone.
    void handOpening(SongRecord record);
    // Down to target: nothing is read ahead any more, what the pipeline said
    // is dropped, and every record goes but the file playbin still names,
    // which stays open until the next song is handed, so that its uri never
    // names a closed or reused descriptor.
    void reset(GstState target);
    void setState(GstState state);
    bool hasSong() const { return m_hasSong; }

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

    static void onAboutToFinish(GstElement *playbin, gpointer self);
    void readNextAhead();
    static GstPadProbeReturn onSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static void onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer self);
    static GstPadProbeReturn onGainData(GstPad *pad, GstPadProbeInfo *info, gpointer self);

    const Output m_output;
    GstElement *m_playbin = nullptr;
    GstElement *m_sink = nullptr;
    GstBus *m_bus = nullptr;
    GstPad *m_gainSink = nullptr; // rgvolume's, where each song's gain is told
    std::shared_ptr<const SongReader> m_reader;
    SongFile m_named; // main thread: the file playbin names after a reset
    bool m_hasSong = false; // main thread: a handed song is in the pipeline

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
};
