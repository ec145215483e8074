// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"

#include "playback/gststartup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GstPlayFlags of playbin: audio only, volume applied in software.
constexpr guint PlayFlagAudio = 1u << 1;
constexpr guint PlayFlagSoftVolume = 1u << 4;
constexpr int HeardCheckMs = 100;
// How long a stopped player keeps its sound device.
constexpr int ReleaseAfterMs = 3000;
// How long a song opened again to seek in it may take to be ready.
constexpr GstClockTime ReopenWait = GST_SECOND;
// How long a song about to end waits for the player to say what follows it.
constexpr auto QueueWait = std::chrono::milliseconds(300);
// Posted on the bus from the streaming threads, so they come in order with GStreamer's own.
const char *const QueueTakenMessage = "musicplayer-queue-taken";
const char *const FirstSampleMessage = "musicplayer-first-sample";
// What Output::Capture keeps.
const char *const CaptureCaps = "audio/x-raw,format=S16LE,channels=1,layout=interleaved";

qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds / GST_MSECOND;
}

QString describe(const GError *err)
{
    if (err->domain == GST_RESOURCE_ERROR) {
        switch (err->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return QStringLiteral("The file was not found.");
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return QStringLiteral("The file cannot be read.");
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
        case GST_RESOURCE_ERROR_FAILED:
            return QStringLiteral("No sound output is available.");
        default:
            break;
        }
    }
    if (err->domain == GST_STREAM_ERROR) {
        switch (err->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return QStringLiteral("This is not an audio file.");
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            return QStringLiteral("No decoder for this audio format is installed.");
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
            return QStringLiteral("The file is damaged or not an audio file.");
        default:
            break;
        }
    }
    if (err->domain == GST_CORE_ERROR && err->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return QStringLiteral("No decoder for this audio format is installed.");
    return QString::fromUtf8(err->message);
}

// Where GStreamer's FluidSynth decoder looks for a General MIDI sound bank.
const char *const SoundBankFolder = "/usr/share/sounds/sf2";

bool isMidi(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".mid") || lower.endsWith(".midi") || lower.endsWith(".kar");
}

bool hasSoundBank()
{
    const QDir folder(QString::fromLatin1(SoundBankFolder));
    for (const QFileInfo &bank : folder.entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.SF2")}, QDir::Files))
        if (bank.isReadable())
            return true;
    return false;
}

// PulseAudio applies the volume in its server, so a long buffer there holds
// no change back, and fed in 100 ms pieces instead of 10 ms ones the player
// wakes about a third less often. Other sinks keep their own timing: their
// volume is applied before the buffer.
constexpr gint64 PulseBufferUs = 1000000;
constexpr gint64 PulseLatencyUs = 100000;

void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "pulsesink") == 0)
        g_object_set(element, "buffer-time", PulseBufferUs, "latency-time", PulseLatencyUs, nullptr);
}

// What the sink's streaming thread sees: where each new song's first
// sample falls in the running time, and with Output::Capture the samples.
struct SinkWatch
{
    GstElement *playbin = nullptr;
    bool awaitFirstBuffer = false; // only the sink's streaming thread
    GstSegment segment{};          // likewise
    // Numbers each song's sound as it reaches the sink; songs numbered
    // above silenceAbove are dropped there, unheard.
    std::atomic<quint64> songs{0};
    std::atomic<quint64> silenceAbove{std::numeric_limits<quint64>::max()};
    std::mutex captureLock;
    QByteArray captured;
    std::atomic<int> rate{0};
};

GstPadProbeReturn onSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    auto *watch = static_cast<SinkWatch *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            watch->awaitFirstBuffer = true;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            gst_event_copy_segment(event, &watch->segment);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            gint rate = 0;
            if (caps && gst_caps_get_size(caps) > 0
                && gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate))
                watch->rate = rate;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && watch->awaitFirstBuffer) {
        watch->awaitFirstBuffer = false;
        ++watch->songs;
        const guint64 at = gst_segment_to_running_time(&watch->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        // Upstream is this song's decoder now, whatever has been read after it.
        gint64 length = 0;
        if (!gst_pad_peer_query_duration(pad, GST_FORMAT_TIME, &length))
            length = 0;
        GstStructure *s = gst_structure_new(FirstSampleMessage, "running-time", G_TYPE_UINT64, at, "duration",
                                            G_TYPE_INT64, length, nullptr);
        gst_element_post_message(watch->playbin, gst_message_new_application(GST_OBJECT(watch->playbin), s));
    }
    return watch->songs > watch->silenceAbove ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer data)
{
    auto *watch = static_cast<SinkWatch *>(data);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    {
        std::lock_guard lock(watch->captureLock);
        watch->captured.append(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
    }
    gst_buffer_unmap(buffer, &map);
}

} // namespace

void GstEngine::warmUp()
{
    warmUpGStreamer();
}

QString GstEngine::unplayableReason(const QByteArray &path)
{
    // Checked on the raw bytes: the name is never re-encoded.
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("The file was not found.")
                                                   : QStringLiteral("The file cannot be read.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("This is not an audio file.");
    if (::access(path.constData(), R_OK) != 0)
        return QStringLiteral("The file cannot be read.");
    // Without a sound bank the MIDI decoder has nothing to play with.
    if (isMidi(path) && !hasSoundBank())
        return QStringLiteral("No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).");
    return QString();
}

struct GstEngine::Private
{
    Output output = Output::Automatic;
    GstElement *playbin = nullptr;
    GstElement *sink = nullptr;
    GstBus *bus = nullptr;
    QByteArray file;
    State state = State::Stopped;
    double volume = 1.0;
    qint64 duration = 0;
    bool started = false; // playing() sent for this opening
    bool heard = false;   // heard() sent for this opening
    // What this opening found no decoder for: audio, or only something else.
    bool missingAudioDecoder = false;
    bool missingOtherDecoder = false;
    QMap<QString, QString> tags;
    QTimer heardCheck;
    // Counts openings, so an error queued for one is dropped once another began.
    quint64 opening = 0;
    SinkWatch watch;

    // The queue, shared with the streaming thread that asks for it.
    std::mutex queueLock;
    std::condition_variable queueReady;
    QByteArray queued;          // what the next about-to-finish switches to
    QByteArray taken;           // what the last one switched to
    bool queueExpected = false; // the player has yet to say what follows
    bool stopping = false;

    // Main thread: the songs switched to, in order, until each one's first
    // sample is heard (more than one only when songs are shorter than what
    // the sink holds), with their tags, and when each is due.
    struct PendingSong
    {
        QByteArray path;
        QMap<QString, QString> tags;
        qint64 durationMs = 0; // 0 while unknown
    };
    QList<PendingSong> pending;
    QList<qint64> dueMs; // in played time
    bool openingSampleSeen = false; // the opened file's own first sample is no song change
    quint64 playingSong = 0;        // the number the sink gives the playing song's sound
    quint64 halts = 0;              // counts stops, so an error held back is dropped after one
    bool pendingStale = false;
    qint64 positionAtTake = 0;
    qint64 takeAtMs = 0; // in played time
    // Played time: the wall clock less every pause, as the pipeline's clock runs.
    QElapsedTimer clock;
    qint64 pausedMs = 0;
    qint64 pausedSince = -1;
    qint64 playedMs() const
    {
        return clock.elapsed() - pausedMs - (pausedSince >= 0 ? clock.elapsed() - pausedSince : 0);
    }
    void startCommitTimer()
    {
        if (!dueMs.isEmpty() && pausedSince < 0)
            commitTimer.start(int(qMax<qint64>(0, dueMs.first() - playedMs())));
    }
    QTimer commitTimer;
    QTimer release;
};

GstEngine::GstEngine(Output output, QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->output = output;
    d->heardCheck.setInterval(HeardCheckMs);
    connect(&d->heardCheck, &QTimer::timeout, this, [this] { checkHeard(position()); });
    d->commitTimer.setSingleShot(true);
    d->commitTimer.setTimerType(Qt::PreciseTimer);
    connect(&d->commitTimer, &QTimer::timeout, this, [this] {
        if (!d->dueMs.isEmpty())
            d->dueMs.removeFirst();
        commitPending();
        d->startCommitTimer();
    });
    d->clock.start();
    d->release.setSingleShot(true);
    d->release.setInterval(ReleaseAfterMs);
    connect(&d->release, &QTimer::timeout, this, [this] {
        if (d->state == State::Stopped && d->playbin)
            gst_element_set_state(d->playbin, GST_STATE_NULL);
    });
}

void GstEngine::checkHeard(qint64 position)
{
    if (d->heard || position < HeardMs)
        return;
    d->heard = true;
    d->heardCheck.stop();
    emit heard();
}

GstEngine::~GstEngine()
{
    {
        std::lock_guard lock(d->queueLock);
        d->stopping = true;
    }
    d->queueReady.notify_all();
    if (d->playbin) {
        gst_element_set_state(d->playbin, GST_STATE_NULL);
        gst_bus_remove_watch(d->bus);
        gst_object_unref(d->bus);
        gst_object_unref(d->playbin);
    }
}

bool GstEngine::ensurePipeline()
{
    if (d->playbin)
        return true;
    if (!startGStreamer())
        return false;
    d->playbin = gst_element_factory_make("playbin", nullptr);
    if (!d->playbin)
        return false;
    gst_object_ref_sink(d->playbin);
    g_object_set(d->playbin, "flags", PlayFlagAudio | PlayFlagSoftVolume, "volume", d->volume, nullptr);
    d->watch.playbin = d->playbin;
    // Our own sink, so that a fallback to no output can be seen inside it.
    d->sink = makeSink();
    if (d->sink) {
        if (GstPad *pad = gst_element_get_static_pad(d->sink, "sink")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                              onSinkData, &d->watch, nullptr);
            gst_object_unref(pad);
        }
        g_object_set(d->playbin, "audio-sink", d->sink, nullptr); // playbin takes the floating ref
    }
    g_signal_connect(d->playbin, "deep-element-added", G_CALLBACK(onElementAdded), nullptr);
    g_signal_connect(d->playbin, "about-to-finish", G_CALLBACK(&GstEngine::onAboutToFinish), this);
    d->bus = gst_element_get_bus(d->playbin);
    gst_bus_add_watch(d->bus, &GstEngine::onBusMessage, this);
    return true;
}

GstElement *GstEngine::makeSink()
{
    if (d->output == Output::Automatic)
        return gst_element_factory_make("autoaudiosink", nullptr);
    GstElement *fake = gst_element_factory_make("fakesink", nullptr);
    if (!fake)
        return nullptr;
    g_object_set(fake, "sync", TRUE, nullptr);
    if (d->output == Output::Silent)
        return fake;
    // Capture: the same, in one format, handing each buffer over as it plays.
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps *caps = gst_caps_from_string(CaptureCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(fake, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(fake, "handoff", G_CALLBACK(onCaptured), &d->watch);
    gst_bin_add_many(GST_BIN(bin), filter, fake, nullptr);
    gst_element_link(filter, fake);
    GstPad *pad = gst_element_get_static_pad(filter, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

void GstEngine::setFile(const QByteArray &path)
{
    stop();
    ++d->opening;
    d->file = path;
}

QByteArray GstEngine::file() const
{
    return d->file;
}

void GstEngine::resetOpening()
{
    d->duration = 0;
    d->started = false;
    d->heard = false;
    d->missingAudioDecoder = d->missingOtherDecoder = false;
    if (!d->tags.isEmpty()) {
        d->tags.clear();
        emit tagsChanged();
    }
}

void GstEngine::play()
{
    if (d->state == State::Playing || d->file.isEmpty())
        return;
    if (d->state == State::Paused) {
        gst_element_set_state(d->playbin, GST_STATE_PLAYING);
        d->pausedMs += d->clock.elapsed() - d->pausedSince;
        d->pausedSince = -1;
        d->startCommitTimer(); // a song readied ahead is still due when its sound is
        setState(State::Playing);
        return;
    }
    ++d->opening;
    d->release.stop();
    if (const QString reason = unplayableReason(d->file); !reason.isEmpty()) {
        fail(reason);
        return;
    }
    if (!ensurePipeline()) {
        fail(QStringLiteral("The audio system (GStreamer playbin) is not available."));
        return;
    }
    GError *err = nullptr;
    gchar *uri = g_filename_to_uri(d->file.constData(), nullptr, &err);
    if (!uri) {
        fail(err ? QString::fromUtf8(err->message) : QStringLiteral("The file name is not valid."));
        g_clear_error(&err);
        return;
    }
    g_object_set(d->playbin, "uri", uri, nullptr);
    g_free(uri);
    resetOpening();
    d->openingSampleSeen = false;
    d->playingSong = d->watch.songs + 1; // the sink is flushed: the opening's sound comes next
    {
        // The player says what follows right after this play().
        std::lock_guard lock(d->queueLock);
        d->queued.clear();
        d->queueExpected = true;
    }
    setState(State::Playing);
    // A refusal here is told on the bus, with its reason, and reported from there.
    gst_element_set_state(d->playbin, GST_STATE_PLAYING);
}

void GstEngine::pause()
{
    if (d->state != State::Playing)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    d->pausedSince = d->clock.elapsed();
    d->commitTimer.stop();
    setState(State::Paused);
}

void GstEngine::stop()
{
    halt(false);
}

void GstEngine::halt(bool release)
{
    // Ready, not down to nothing: playbin rebuilds its audio chain at each
    // start from nothing and keeps the old one. The sound device is let go
    // once the player has stayed stopped a while. After an error, down to
    // nothing: a decoder's thread may still be failing, and only that joins
    // it before the next song.
    resetPipeline(release ? GST_STATE_NULL : GST_STATE_READY);
    if (d->pausedSince >= 0) {
        d->pausedMs += d->clock.elapsed() - d->pausedSince;
        d->pausedSince = -1;
    }
    if (d->playbin)
        d->release.start();
    d->duration = 0;
    setState(State::Stopped);
}

void GstEngine::resetPipeline(int target)
{
    ++d->halts;
    {
        // A song about to end stops waiting for what follows it.
        std::lock_guard lock(d->queueLock);
        d->stopping = true;
        d->queued.clear();
        d->queueExpected = false;
    }
    d->queueReady.notify_all();
    if (d->playbin) {
        gst_element_set_state(d->playbin, GstState(target));
        gst_bus_set_flushing(d->bus, TRUE); // what the stopped song said is dropped
        gst_bus_set_flushing(d->bus, FALSE);
    }
    {
        std::lock_guard lock(d->queueLock);
        d->stopping = false;
    }
    d->pending.clear();
    d->dueMs.clear();
    d->pendingStale = false;
    d->watch.silenceAbove = std::numeric_limits<quint64>::max();
    d->commitTimer.stop();
}

void GstEngine::reopenAt(qint64 ms)
{
    // The next song is read ahead already, past this one's end: this one is
    // opened again where it is to go on, with the same song to follow.
    const QByteArray next = d->pendingStale ? QByteArray() : d->pending.first().path;
    resetPipeline(GST_STATE_READY);
    gchar *uri = g_filename_to_uri(d->file.constData(), nullptr, nullptr);
    if (!uri)
        return;
    g_object_set(d->playbin, "uri", uri, nullptr);
    g_free(uri);
    d->openingSampleSeen = false;
    d->playingSong = d->watch.songs + 1;
    {
        std::lock_guard lock(d->queueLock);
        d->queued = next;
    }
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    gst_element_get_state(d->playbin, nullptr, nullptr, ReopenWait); // prerolled, so the seek takes
    gst_element_seek_simple(d->playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            qMax<qint64>(0, ms) * GST_MSECOND);
    if (d->state == State::Playing)
        gst_element_set_state(d->playbin, GST_STATE_PLAYING);
}

bool GstEngine::setQueued(const QByteArray &path)
{
    const bool playable = path.isEmpty() || GstEngine::unplayableReason(path).isEmpty();
    {
        std::lock_guard lock(d->queueLock);
        d->queued = playable ? path : QByteArray();
        d->queueExpected = false;
    }
    d->queueReady.notify_all();
    return playable;
}

QList<QByteArray> GstEngine::pending() const
{
    QList<QByteArray> paths;
    for (const Private::PendingSong &song : std::as_const(d->pending))
        paths << song.path;
    return paths;
}

void GstEngine::dropPending()
{
    if (d->pending.isEmpty())
        return;
    d->pendingStale = true;
    // What of it has not reached the sink yet never does; what has is cut
    // when its first sample is due.
    d->watch.silenceAbove = d->playingSong;
}

void GstEngine::onAboutToFinish(GstElement *playbin, void *self)
{
    // On a streaming thread: the playing song has been read to its end.
    Private *d = static_cast<GstEngine *>(self)->d.get();
    QByteArray next;
    {
        std::unique_lock lock(d->queueLock);
        d->queueReady.wait_for(lock, QueueWait, [d] { return !d->queueExpected || d->stopping; });
        if (d->stopping || d->queued.isEmpty())
            return;
        next = std::exchange(d->queued, QByteArray());
        d->taken = next;
        d->queueExpected = true; // what follows this one
    }
    gchar *uri = g_filename_to_uri(next.constData(), nullptr, nullptr);
    if (!uri)
        return;
    g_object_set(playbin, "uri", uri, nullptr);
    g_free(uri);
    gst_element_post_message(playbin, gst_message_new_application(GST_OBJECT(playbin),
                                                                  gst_structure_new_empty(QueueTakenMessage)));
}

void GstEngine::onQueueTaken(const QByteArray &path)
{
    if (d->pending.isEmpty()) {
        d->positionAtTake = position();
        d->takeAtMs = d->playedMs();
    }
    d->pending.append({path, {}, 0});
    emit queuedTaken();
}

void GstEngine::onFirstSample(qint64 runningTimeNs, qint64 durationNs)
{
    // A song read at once is taken before its own first sample reaches the sink.
    if (!std::exchange(d->openingSampleSeen, true) || d->pending.isEmpty())
        return;
    if (d->dueMs.size() < d->pending.size() && durationNs > 0)
        d->pending[d->dueMs.size()].durationMs = toMs(durationNs);
    // Heard when the pipeline's clock reaches its running time.
    qint64 nowNs = runningTimeNs;
    if (d->state == State::Paused) {
        nowNs = qint64(gst_element_get_start_time(d->playbin)); // where the pause holds it
    } else if (GstClock *clock = gst_element_get_clock(d->playbin)) {
        nowNs = qint64(gst_clock_get_time(clock)) - qint64(gst_element_get_base_time(d->playbin));
        gst_object_unref(clock);
    }
    d->dueMs << d->playedMs() + qMax<qint64>(0, runningTimeNs - nowNs) / GST_MSECOND;
    if (!d->commitTimer.isActive())
        d->startCommitTimer();
}

void GstEngine::commitPending()
{
    d->commitTimer.stop();
    if (d->pending.isEmpty())
        return;
    if (d->pendingStale) {
        // Nothing of it is heard: the playing song ends here.
        stop();
        emit endOfStream();
        return;
    }
    const Private::PendingSong song = d->pending.takeFirst();
    d->file = song.path;
    d->tags = song.tags;
    ++d->opening;
    ++d->playingSong;
    d->duration = song.durationMs;
    d->heard = false;
    d->missingAudioDecoder = d->missingOtherDecoder = false;
    d->positionAtTake = 0;
    d->takeAtMs = d->playedMs();
    d->heardCheck.start();
    emit nextStarted();
    emit tagsChanged();
    emit durationChanged(d->duration);
}

qint64 GstEngine::estimatedPosition() const
{
    // The sink may already hold the next song's start: the playing one is
    // followed by the clock until its end.
    const qint64 at = d->positionAtTake + d->playedMs() - d->takeAtMs;
    return d->duration > 0 ? qMin(at, d->duration) : at;
}

GstEngine::State GstEngine::state() const
{
    return d->state;
}

qint64 GstEngine::position() const
{
    if (!d->pending.isEmpty())
        return estimatedPosition();
    gint64 pos = 0;
    if (d->state == State::Stopped || !d->playbin
        || !gst_element_query_position(d->playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return toMs(pos);
}

qint64 GstEngine::duration() const
{
    return d->duration;
}

void GstEngine::seek(qint64 ms)
{
    if (d->state == State::Stopped || !d->playbin)
        return;
    if (!d->pending.isEmpty()) {
        reopenAt(ms);
        return;
    }
    gst_element_seek_simple(d->playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            qMax<qint64>(0, ms) * GST_MSECOND);
}

void GstEngine::setVolume(double volume)
{
    d->volume = qBound(0.0, volume, 1.0);
    if (d->playbin)
        g_object_set(d->playbin, "volume", d->volume, nullptr);
}

double GstEngine::volume() const
{
    return d->volume;
}

QMap<QString, QString> GstEngine::tags() const
{
    return d->tags;
}

QByteArray GstEngine::captured() const
{
    std::lock_guard lock(d->watch.captureLock);
    return d->watch.captured;
}

int GstEngine::capturedRate() const
{
    return d->output == Output::Capture ? d->watch.rate.load() : 0;
}

void GstEngine::setState(State state)
{
    if (d->state == state)
        return;
    d->state = state;
    if (state == State::Playing && !d->heard)
        d->heardCheck.start();
    else
        d->heardCheck.stop();
    emit stateChanged(state);
}

void GstEngine::fail(const QString &message)
{
    qCInfo(lcEngine).noquote() << "cannot open" << QString::fromLocal8Bit(d->file) << ":" << message;
    stop();
    // Never from inside play(): the caller's handler runs to its end first.
    // By then another file may have been opened; this error is not its own.
    const quint64 opening = d->opening;
    QMetaObject::invokeMethod(
        this,
        [this, message, opening] {
            if (opening == d->opening)
                emit error(message);
        },
        Qt::QueuedConnection);
}

bool GstEngine::fellBackToFakeSink() const
{
    // autoaudiosink puts a fakesink inside itself when no device opens.
    if (d->output != Output::Automatic || !d->sink || !GST_IS_BIN(d->sink))
        return false;
    bool fake = false;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(d->sink));
    GValue item = G_VALUE_INIT;
    while (!fake && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *factory = gst_element_get_factory(element);
        fake = factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fakesink") == 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

int GstEngine::onBusMessage(GstBus *, GstMessage *message, void *self)
{
    auto *engine = static_cast<GstEngine *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: engine->onEndOfStream(); break;
    case GST_MESSAGE_ERROR: engine->onError(message); break;
    case GST_MESSAGE_STATE_CHANGED: engine->onStateChanged(message); break;
    case GST_MESSAGE_TAG: engine->onTags(message); break;
    case GST_MESSAGE_ELEMENT: engine->onElementMessage(message); break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE: engine->onDurationKnown(); break;
    case GST_MESSAGE_APPLICATION: engine->onApplicationMessage(message); break;
    default: break;
    }
    return G_SOURCE_CONTINUE;
}

void GstEngine::onApplicationMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (d->state == State::Stopped || !s)
        return;
    if (gst_structure_has_name(s, QueueTakenMessage)) {
        QByteArray path;
        {
            std::lock_guard lock(d->queueLock);
            path = d->taken;
        }
        onQueueTaken(path);
    } else if (gst_structure_has_name(s, FirstSampleMessage)) {
        guint64 at = 0;
        gint64 length = 0;
        gst_structure_get_int64(s, "duration", &length);
        if (gst_structure_get_uint64(s, "running-time", &at))
            onFirstSample(qint64(at), length);
    }
}

void GstEngine::onEndOfStream()
{
    if (d->state == State::Stopped)
        return;
    // Songs shorter than the sink's buffer: their starts were due before this end.
    while (!d->pending.isEmpty()) {
        const bool stale = d->pendingStale;
        commitPending();
        if (stale)
            return;
    }
    // A song shorter than a tick of the check is still heard when its end is far enough in.
    gint64 end = 0;
    if (gst_element_query_position(d->playbin, GST_FORMAT_TIME, &end) && end > 0)
        checkHeard(toMs(end));
    stop();
    emit endOfStream();
}

void GstEngine::onError(GstMessage *message)
{
    if (d->state == State::Stopped)
        return;
    // A queued song fails as soon as it is read, while the one before may
    // still have its end in the sink: that end plays first, as it would
    // have before the next song was opened.
    if (!d->pending.isEmpty() && d->duration > 0) {
        const qint64 left = d->duration - estimatedPosition();
        if (left > 0) {
            gst_message_ref(message);
            const quint64 halts = d->halts;
            QTimer::singleShot(int(left), this, [this, message, halts] {
                if (halts == d->halts) // nothing stopped it meanwhile
                    onError(message);
                gst_message_unref(message);
            });
            return;
        }
    }
    // Most likely the newest queued song's: it is told as that song's failure.
    while (!d->pending.isEmpty()) {
        const bool stale = d->pendingStale;
        commitPending();
        if (stale)
            return;
    }
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    if (err)
        qCInfo(lcEngine).noquote() << "error in" << QString::fromLocal8Bit(d->file) << "from"
                                   << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                                   << g_quark_to_string(err->domain) << "code" << err->code << ":" << err->message
                                   << "| debug:" << (debug ? debug : "");
    QString text = err ? describe(err) : QStringLiteral("The file cannot be played.");
    // A picture or a video without sound finds no decoder only because
    // the player keeps none for them.
    if (d->missingOtherDecoder && !d->missingAudioDecoder)
        text = QStringLiteral("This is not an audio file.");
    g_clear_error(&err);
    g_free(debug);
    halt(true);
    emit error(text);
}

void GstEngine::onStateChanged(GstMessage *message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(d->playbin) || d->started || d->state != State::Playing)
        return;
    GstState newState = GST_STATE_NULL;
    gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
    if (newState != GST_STATE_PLAYING)
        return;
    d->started = true;
    emit playing();
    if (d->state == State::Playing && fellBackToFakeSink())
        emit noSoundOutput();
}

void GstEngine::onTags(GstMessage *message)
{
    if (d->state == State::Stopped)
        return;
    // The queued song's tags wait for its sound.
    QMap<QString, QString> &tags = d->pending.isEmpty() ? d->tags : d->pending.last().tags;
    GstTagList *list = nullptr;
    gst_message_parse_tag(message, &list);
    bool changed = false;
    for (const auto &[tag, key] : {std::pair{GST_TAG_TITLE, "title"}, std::pair{GST_TAG_ARTIST, "artist"},
                                   std::pair{GST_TAG_ALBUM, "album"}}) {
        gchar *value = nullptr;
        if (list && gst_tag_list_get_string(list, tag, &value) && value && *value) {
            const QString text = QString::fromUtf8(value);
            if (tags.value(QLatin1String(key)) != text) {
                tags.insert(QLatin1String(key), text);
                changed = true;
            }
        }
        g_free(value);
    }
    if (list)
        gst_tag_list_unref(list);
    if (changed && d->pending.isEmpty())
        emit tagsChanged();
}

void GstEngine::onElementMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return;
    GstCaps *caps = nullptr;
    if (g_strcmp0(gst_structure_get_string(s, "type"), "decoder") != 0
        || !gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
        return;
    gchar *wanted = gst_caps_to_string(caps);
    qCInfo(lcEngine).noquote() << "no decoder for" << wanted << "in" << QString::fromLocal8Bit(d->file);
    g_free(wanted);
    const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
        d->missingAudioDecoder = true;
    else
        d->missingOtherDecoder = true;
    gst_caps_unref(caps);
}

void GstEngine::onDurationKnown()
{
    gint64 len = 0;
    if (d->state == State::Stopped || !d->pending.isEmpty() || !gst_element_query_duration(d->playbin, GST_FORMAT_TIME, &len) || len <= 0)
        return;
    if (toMs(len) == d->duration)
        return;
    d->duration = toMs(len);
    emit durationChanged(d->duration);
}
