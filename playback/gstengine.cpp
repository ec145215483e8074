// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"

#include "playback/gststartup.h"
#include "playback/songfile.h"
#include "playback/songtimeline.h"

#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

// Threads, and what each owns.
//
// - The main thread (Qt's event loop, which runs GLib's main context and so
//   the bus watch) owns Private: the pipeline and its state, the opened
//   file, the timers and every signal.
// - playbin's streaming threads call into this file at two places only:
//   onAboutToFinish, on the thread that has read the playing song to its
//   end, reads the next song ahead; onSinkData (and onCaptured), on the
//   sink's thread, numbers each song's sound as it arrives, finds its first
//   sample and drops what must not be heard. Neither waits for the main
//   thread: what they find reaches it as bus messages, in order with
//   GStreamer's own.
// - One lock, Private::lock, guards what both sides touch: the timeline
//   (what follows, what was read ahead), the files read ahead and the
//   captured samples. It is held only to read or change those, never across
//   a call into GStreamer or a file operation, so no thread waits on one
//   that is blocked. Functions that need it held take a `const Locked &`.
// - The sink's song numbers are atomics, written on the sink's thread and
//   read on the main thread.
//
// A song read ahead goes: taken from the plan (about-to-finish), noticed on
// the main thread (QueueTakenMessage), its first sample at the sink
// (FirstSampleMessage, with when it is due), then at that time either the
// playing song (nextStarted()) or, when the plan no longer wants it, the
// end of the one before (endOfStream()).

namespace {

// GstPlayFlags of playbin: audio only, volume applied in software.
constexpr guint PlayFlagAudio = 1u << 1;
constexpr guint PlayFlagSoftVolume = 1u << 4;
constexpr int HeardCheckMs = 100;
// How long a stopped player keeps its sound device.
constexpr int ReleaseAfterMs = 3000;
// How long a song opened again to seek in it may take to be ready.
constexpr GstClockTime ReopenWait = GST_SECOND;
// Posted on the bus from the streaming threads, so they come in order with GStreamer's own.
const char *const QueueTakenMessage = "musicplayer-queue-taken";
const char *const FirstSampleMessage = "musicplayer-first-sample";
const char *const LengthMessage = "musicplayer-length";
// What Output::Capture keeps.
const char *const CaptureCaps = "audio/x-raw,format=S16LE,channels=1,layout=interleaved";

using Locked = std::unique_lock<std::mutex>;

qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds / GST_MSECOND;
}

bool isFactory(GstElement *element, const char *name)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), name) == 0;
}

// Whether the automatic output, a bin, put a fakesink in itself: no device opened.
bool fellBackToFakeSink(GstElement *sink)
{
    if (!sink || !GST_IS_BIN(sink))
        return false;
    bool fake = false;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (!fake && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        fake = isFactory(GST_ELEMENT(g_value_get_object(&item)), "fakesink");
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

} // namespace

struct GstEngine::Private
{
    explicit Private(GstEngine *engine, Output kind) : q(engine), output(kind) {}

    GstEngine *q;
    const Output output;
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
    SteadyClock clock;

    // Under lock.
    std::mutex lock;
    SongTimeline timeline{clock};
    std::deque<SongFile> files; // the opened song's, then one for each song read ahead
    bool readingAhead = false;  // false while stopped or stopping
    QByteArray captured;

    // The sink's thread only.
    bool awaitFirstBuffer = false;
    bool lengthUnknown = false; // asked again at each buffer of the song until its decoder knows
    GstSegment segment{};
    // Numbers each song's sound as it reaches the sink; songs numbered
    // above silenceAbove are dropped there, unheard.
    std::atomic<quint64> songs{0};
    std::atomic<quint64> silenceAbove{std::numeric_limits<quint64>::max()};
    std::atomic<int> rate{0};
    std::atomic<bool> outputIsFallback{false};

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
    void fail(const QString &message);
    void resetOpening();
    void checkHeard(qint64 position);
    qint64 queriedPosition() const;
    void scheduleArrival();
    void arriveDue();
    // The songs read ahead whose start came before an end or an error; false
    // when one was not wanted and the playing song ended there.
    bool arriveAll();
    bool arrived(const std::optional<SongTimeline::Arrival> &arrival);
    void startArrived(const TakenSong &taken);

    static int onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void onEndOfStream();
    void onError(GstMessage *message);
    void reportError(GstMessage *message);
    void onStateChanged(GstMessage *message);
    void onTags(GstMessage *message);
    void onElementMessage(GstMessage *message);
    void onDurationKnown();
    void onApplicationMessage(GstMessage *message);
    void onFirstSample(qint64 runningTimeNs, qint64 durationNs);
    void onLengthKnown(quint64 song, qint64 ms);
    bool readAheadEmpty(const Locked &) const { return timeline.readAhead().isEmpty(); }
};

GstEngine::GstEngine(Output output, QObject *parent) : QObject(parent), d(std::make_unique<Private>(this, output))
{
    qRegisterMetaType<UpcomingSong>();
    d->heardCheck.setInterval(HeardCheckMs);
    connect(&d->heardCheck, &QTimer::timeout, this, [this] { d->checkHeard(position()); });
    d->arrival.setSingleShot(true);
    d->arrival.setTimerType(Qt::PreciseTimer);
    connect(&d->arrival, &QTimer::timeout, this, [this] { d->arriveDue(); });
    d->release.setSingleShot(true);
    d->release.setInterval(ReleaseAfterMs);
    connect(&d->release, &QTimer::timeout, this, [this] {
        if (d->state == State::Stopped && d->playbin)
            gst_element_set_state(d->playbin, GST_STATE_NULL);
    });
}

GstEngine::~GstEngine()
{
    if (d->playbin) {
        d->resetPipeline(GST_STATE_NULL);
        gst_bus_remove_watch(d->bus);
        gst_object_unref(d->bus);
        gst_object_unref(d->playbin);
    }
}

void GstEngine::warmUp()
{
    warmUpGStreamer();
}

// The streaming threads

void GstEngine::Private::onAboutToFinish(GstElement *playbin, gpointer self)
{
    static_cast<Private *>(self)->readNextAhead(playbin);
}

void GstEngine::Private::readNextAhead(GstElement *playbin)
{
    // The playing song has been read to its end. What follows is already
    // known: no need to ask the main thread.
    std::optional<UpcomingSong> next;
    {
        Locked locked(lock);
        if (readingAhead && !outputIsFallback)
            next = timeline.nextToTake();
    }
    if (!next)
        return;
    QString reason;
    SongFile song = SongFile::open(next->path, &reason);
    const QByteArray uri = song.uri();
    {
        Locked locked(lock);
        if (!song.isOpen()) {
            // The end comes as such; its own opening then says why it fails.
            timeline.closePlan();
            return;
        }
        if (!readingAhead || !timeline.take(*next))
            return; // stopped or changed meanwhile: the end starts what follows now
        files.push_back(std::move(song));
    }
    g_object_set(playbin, "uri", uri.constData(), nullptr);
    gst_element_post_message(playbin, gst_message_new_application(GST_OBJECT(playbin),
                                                                  gst_structure_new_empty(QueueTakenMessage)));
}

GstPadProbeReturn GstEngine::Private::onSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    auto *d = static_cast<Private *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            d->awaitFirstBuffer = true;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            gst_event_copy_segment(event, &d->segment);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            gint rate = 0;
            if (caps && gst_caps_get_size(caps) > 0
                && gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate))
                d->rate = rate;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    // Upstream is this song's decoder now, whatever has been read after it.
    gint64 length = 0;
    if (d->awaitFirstBuffer || d->lengthUnknown) {
        if (!gst_pad_peer_query_duration(pad, GST_FORMAT_TIME, &length) || length < 0)
            length = 0;
    }
    if (d->awaitFirstBuffer) {
        d->awaitFirstBuffer = false;
        d->lengthUnknown = length == 0;
        ++d->songs;
        const guint64 at = gst_segment_to_running_time(&d->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        GstStructure *s = gst_structure_new(FirstSampleMessage, "running-time", G_TYPE_UINT64, at, "duration",
                                            G_TYPE_INT64, length, nullptr);
        gst_element_post_message(d->playbin, gst_message_new_application(GST_OBJECT(d->playbin), s));
    } else if (d->lengthUnknown && length > 0) {
        // A busy decoder may know the length only after its first buffer.
        d->lengthUnknown = false;
        GstStructure *s = gst_structure_new(LengthMessage, "song", G_TYPE_UINT64, quint64(d->songs), "duration",
                                            G_TYPE_INT64, length, nullptr);
        gst_element_post_message(d->playbin, gst_message_new_application(GST_OBJECT(d->playbin), s));
    }
    return d->songs > d->silenceAbove ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void GstEngine::Private::onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer self)
{
    auto *d = static_cast<Private *>(self);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    {
        Locked locked(d->lock);
        d->captured.append(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
    }
    gst_buffer_unmap(buffer, &map);
}

// The pipeline

bool GstEngine::Private::ensurePipeline()
{
    if (playbin)
        return true;
    if (!startGStreamer())
        return false;
    playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return false;
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "flags", PlayFlagAudio | PlayFlagSoftVolume, "volume", volume, nullptr);
    installSink();
    tuneOutputs(playbin);
    g_signal_connect(playbin, "about-to-finish", G_CALLBACK(&Private::onAboutToFinish), this);
    bus = gst_element_get_bus(playbin);
    gst_bus_add_watch(bus, &Private::onBusMessage, this);
    return true;
}

void GstEngine::Private::installSink()
{
    // Our own sink, so that a fallback to no output can be seen inside it.
    sink = makeSink();
    outputIsFallback = false;
    silentFallback = false;
    if (!sink)
        return;
    if (GstPad *pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &Private::onSinkData, this, nullptr);
        gst_object_unref(pad);
    }
    g_object_set(playbin, "audio-sink", sink, nullptr); // playbin takes the floating ref
}

GstElement *GstEngine::Private::makeSink()
{
    if (output == Output::Automatic)
        return gst_element_factory_make("autoaudiosink", nullptr);
    GstElement *fake = gst_element_factory_make("fakesink", nullptr);
    if (!fake)
        return nullptr;
    g_object_set(fake, "sync", TRUE, nullptr);
    if (output == Output::Silent)
        return fake;
    // Capture: the same, in one format, handing each buffer over as it plays.
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps *caps = gst_caps_from_string(CaptureCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(fake, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(fake, "handoff", G_CALLBACK(&Private::onCaptured), this);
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

void GstEngine::Private::resetOpening()
{
    duration = 0;
    started = false;
    heard = false;
    missingAudioDecoder = missingOtherDecoder = false;
    if (!tags.isEmpty()) {
        tags.clear();
        emit q->tagsChanged();
    }
}

void GstEngine::play()
{
    if (d->state == State::Playing || d->file.isEmpty())
        return;
    if (d->state == State::Paused) {
        if (d->playbin)
            gst_element_set_state(d->playbin, GST_STATE_PLAYING);
        {
            Locked locked(d->lock);
            d->timeline.resume();
        }
        d->scheduleArrival(); // a song read ahead is still due when its sound is
        d->setState(State::Playing);
        return;
    }
    const quint64 opening = ++d->opening;
    d->release.stop();
    QString reason;
    auto song = std::make_shared<SongFile>(SongFile::open(d->file, &reason));
    if (!song->isOpen()) {
        d->fail(reason);
        return;
    }
    d->resetOpening();
    {
        Locked locked(d->lock);
        d->timeline.open();
    }
    d->setState(State::Playing);
    // The first start of a run may still be under way on its own thread.
    whenGStreamerStarted(this, [this, opening, song](bool) {
        if (opening == d->opening && d->state != State::Stopped)
            d->openSong(song);
    });
}

void GstEngine::Private::openSong(std::shared_ptr<SongFile> song)
{
    if (!ensurePipeline()) {
        fail(QStringLiteral("The audio system (GStreamer playbin) is not available."));
        return;
    }
    if (silentFallback) {
        // Played silently last time: the sound server may be back.
        gst_element_set_state(playbin, GST_STATE_NULL);
        installSink();
    }
    g_object_set(playbin, "uri", song->uri().constData(), nullptr);
    openingSampleSeen = false;
    playingSong = songs + 1; // the sink is flushed: the opening's sound comes next
    {
        Locked locked(lock);
        files.push_back(std::move(*song));
        readingAhead = true;
    }
    // A refusal here is told on the bus, with its reason, and reported from there.
    gst_element_set_state(playbin, state == State::Paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
}

void GstEngine::pause()
{
    if (d->state != State::Playing)
        return;
    if (d->playbin)
        gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    {
        Locked locked(d->lock);
        d->timeline.pause();
    }
    d->arrival.stop();
    d->setState(State::Paused);
}

void GstEngine::stop()
{
    d->halt(false);
}

void GstEngine::Private::halt(bool releaseOutput)
{
    // Ready, not down to nothing: playbin rebuilds its audio chain at each
    // start from nothing and keeps the old one. The sound device is let go
    // once the player has stayed stopped a while. After an error, down to
    // nothing: a decoder's thread may still be failing, and only that joins
    // it before the next song.
    resetPipeline(releaseOutput ? GST_STATE_NULL : GST_STATE_READY);
    {
        Locked locked(lock);
        timeline.resume();
        timeline.open();
    }
    if (playbin)
        release.start();
    duration = 0;
    setState(State::Stopped);
}

void GstEngine::Private::resetPipeline(GstState target)
{
    ++halts;
    {
        Locked locked(lock);
        readingAhead = false;
    }
    if (playbin) {
        gst_element_set_state(playbin, target);
        gst_bus_set_flushing(bus, TRUE); // what the stopped song said is dropped
        gst_bus_set_flushing(bus, FALSE);
    }
    std::deque<SongFile> closing;
    {
        Locked locked(lock);
        closing.swap(files);
    }
    silenceAbove = std::numeric_limits<quint64>::max();
    arrival.stop();
}

void GstEngine::Private::reopenAt(qint64 ms)
{
    // The next song is read ahead already, past this one's end: this one is
    // opened again where it is to go on, and what follows is read again.
    QString reason;
    SongFile song = SongFile::open(file, &reason);
    if (!song.isOpen()) {
        fail(reason);
        return;
    }
    resetPipeline(GST_STATE_READY);
    g_object_set(playbin, "uri", song.uri().constData(), nullptr);
    openingSampleSeen = false;
    playingSong = songs + 1;
    {
        Locked locked(lock);
        timeline.reopen();
        files.push_back(std::move(song));
        readingAhead = true;
    }
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, ReopenWait); // prerolled, so the seek takes
    gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            qMax<qint64>(0, ms) * GST_MSECOND);
    if (state == State::Playing)
        gst_element_set_state(playbin, GST_STATE_PLAYING);
}

// What follows

void GstEngine::setSequence(const SongSequence &songs)
{
    qsizetype wanted = 0;
    qsizetype readAhead = 0;
    {
        Locked locked(d->lock);
        wanted = d->timeline.setPlan(songs);
        readAhead = d->timeline.readAhead().size();
    }
    // What of a stale song has not reached the sink yet never does; what has
    // is cut when its first sample is due.
    if (wanted < readAhead)
        d->silenceAbove = d->playingSong + quint64(wanted);
}

QList<QByteArray> GstEngine::readAhead() const
{
    QList<QByteArray> paths;
    Locked locked(d->lock);
    for (const TakenSong &taken : d->timeline.readAhead())
        paths << taken.song.path;
    return paths;
}

void GstEngine::Private::onFirstSample(qint64 runningTimeNs, qint64 durationNs)
{
    // A song read at once is taken before its own first sample reaches the sink.
    if (!std::exchange(openingSampleSeen, true))
        return;
    // Heard when the pipeline's clock reaches its running time.
    qint64 nowNs = runningTimeNs;
    if (state == State::Paused) {
        nowNs = qint64(gst_element_get_start_time(playbin)); // where the pause holds it
    } else if (GstClock *pipelineClock = gst_element_get_clock(playbin)) {
        nowNs = qint64(gst_clock_get_time(pipelineClock)) - qint64(gst_element_get_base_time(playbin));
        gst_object_unref(pipelineClock);
    }
    {
        Locked locked(lock);
        timeline.firstSampleDue(qMax<qint64>(0, runningTimeNs - nowNs) / GST_MSECOND, toMs(durationNs));
    }
    scheduleArrival();
}

void GstEngine::Private::scheduleArrival()
{
    qint64 ms = -1;
    {
        Locked locked(lock);
        ms = timeline.msUntilDue();
    }
    if (ms >= 0)
        arrival.start(int(ms));
}

void GstEngine::Private::arriveDue()
{
    for (;;) {
        std::optional<SongTimeline::Arrival> next;
        {
            Locked locked(lock);
            next = timeline.arrive(true);
        }
        if (!next)
            break;
        if (!arrived(next))
            return;
    }
    scheduleArrival();
}

bool GstEngine::Private::arriveAll()
{
    for (;;) {
        std::optional<SongTimeline::Arrival> next;
        {
            Locked locked(lock);
            next = timeline.arrive(false);
        }
        if (!next)
            return true;
        if (!arrived(next))
            return false;
    }
}

bool GstEngine::Private::arrived(const std::optional<SongTimeline::Arrival> &next)
{
    if (!next->wanted) {
        // Nothing of it is heard: the playing song ends here.
        halt(false);
        emit q->endOfStream();
        return false;
    }
    // What the change set off may have stopped or started anew already.
    const quint64 stops = halts;
    startArrived(next->taken);
    return stops == halts;
}

void GstEngine::Private::startArrived(const TakenSong &taken)
{
    std::optional<SongFile> done; // the song before is read no more
    {
        Locked locked(lock);
        if (files.size() > 1) {
            done.emplace(std::move(files.front()));
            files.pop_front();
        }
    }
    file = taken.song.path;
    tags = taken.tags;
    ++opening;
    ++playingSong;
    duration = taken.durationMs;
    heard = false;
    missingAudioDecoder = missingOtherDecoder = false;
    heardCheck.start();
    emit q->nextStarted(taken.song);
    emit q->tagsChanged();
    emit q->durationChanged(duration);
}

// What the player shows

GstEngine::State GstEngine::state() const
{
    return d->state;
}

qint64 GstEngine::Private::queriedPosition() const
{
    gint64 pos = 0;
    if (state == State::Stopped || !playbin || !gst_element_query_position(playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return toMs(pos);
}

qint64 GstEngine::position() const
{
    {
        Locked locked(d->lock);
        if (d->timeline.estimatesPosition())
            return d->timeline.estimatedPosition(d->duration);
    }
    return d->queriedPosition();
}

qint64 GstEngine::duration() const
{
    return d->duration;
}

void GstEngine::seek(qint64 ms)
{
    if (d->state == State::Stopped || !d->playbin)
        return;
    bool readAhead = false;
    {
        Locked locked(d->lock);
        readAhead = !d->readAheadEmpty(locked);
    }
    if (readAhead) {
        d->reopenAt(ms);
        return;
    }
    gst_element_seek_simple(d->playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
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
    Locked locked(d->lock);
    return d->captured;
}

int GstEngine::capturedRate() const
{
    return d->output == Output::Capture ? d->rate.load() : 0;
}

void GstEngine::Private::setState(State next)
{
    if (state == next)
        return;
    state = next;
    if (state == State::Playing && !heard)
        heardCheck.start();
    else
        heardCheck.stop();
    emit q->stateChanged(state);
}

void GstEngine::Private::checkHeard(qint64 position)
{
    if (heard || position < HeardMs)
        return;
    heard = true;
    heardCheck.stop();
    emit q->heard();
}

void GstEngine::Private::fail(const QString &message)
{
    qCInfo(lcEngine).noquote() << "cannot open" << QString::fromLocal8Bit(file) << ":" << message;
    q->stop();
    // Never from inside play(): the caller's handler runs to its end first.
    // By then another file may have been opened; this error is not its own.
    QMetaObject::invokeMethod(
        q,
        [this, message, failed = opening] {
            if (failed == opening)
                emit q->error(message);
        },
        Qt::QueuedConnection);
}

// The bus

int GstEngine::Private::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    auto *d = static_cast<Private *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: d->onEndOfStream(); break;
    case GST_MESSAGE_ERROR: d->onError(message); break;
    case GST_MESSAGE_STATE_CHANGED: d->onStateChanged(message); break;
    case GST_MESSAGE_TAG: d->onTags(message); break;
    case GST_MESSAGE_ELEMENT: d->onElementMessage(message); break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE: d->onDurationKnown(); break;
    case GST_MESSAGE_APPLICATION: d->onApplicationMessage(message); break;
    default: break;
    }
    return G_SOURCE_CONTINUE;
}

void GstEngine::Private::onApplicationMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (state == State::Stopped || !s)
        return;
    if (gst_structure_has_name(s, QueueTakenMessage)) {
        const qint64 at = queriedPosition();
        {
            Locked locked(lock);
            timeline.noticeTaken(at);
        }
        emit q->songTaken();
    } else if (gst_structure_has_name(s, FirstSampleMessage)) {
        guint64 at = 0;
        gint64 length = 0;
        gst_structure_get_int64(s, "duration", &length);
        if (gst_structure_get_uint64(s, "running-time", &at))
            onFirstSample(qint64(at), length);
    } else if (gst_structure_has_name(s, LengthMessage)) {
        guint64 song = 0;
        gint64 length = 0;
        if (gst_structure_get_uint64(s, "song", &song) && gst_structure_get_int64(s, "duration", &length))
            onLengthKnown(song, toMs(length));
    }
}

void GstEngine::Private::onLengthKnown(quint64 song, qint64 ms)
{
    if (song > playingSong) {
        Locked locked(lock);
        if (TakenSong *taken = timeline.takenAt(qsizetype(song - playingSong - 1)))
            taken->durationMs = ms;
        return;
    }
    if (song < playingSong || ms == duration)
        return;
    duration = ms;
    emit q->durationChanged(duration);
}

void GstEngine::Private::onEndOfStream()
{
    if (state == State::Stopped)
        return;
    // Songs shorter than the sink's buffer: their starts were due before this end.
    if (!arriveAll())
        return;
    // A song shorter than a tick of the check is still heard when its end is far enough in.
    gint64 end = 0;
    if (gst_element_query_position(playbin, GST_FORMAT_TIME, &end) && end > 0)
        checkHeard(toMs(end));
    halt(false);
    emit q->endOfStream();
}

void GstEngine::Private::onError(GstMessage *message)
{
    if (state == State::Stopped)
        return;
    // The output failing is the playing song's failure, whatever was read ahead.
    if (sink && (GST_MESSAGE_SRC(message) == GST_OBJECT(sink)
                 || gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink)))) {
        reportError(message);
        return;
    }
    // A song read ahead fails as soon as it is read, while the one before may
    // still have its end in the sink: that end plays first, as it would
    // have before the next song was opened.
    qint64 left = 0;
    {
        Locked locked(lock);
        left = timeline.msLeftOfPlaying(duration);
    }
    if (left > 0) {
        gst_message_ref(message);
        QTimer::singleShot(int(left), q, [this, message, stops = halts] {
            if (stops == halts) // nothing stopped it meanwhile
                onError(message);
            gst_message_unref(message);
        });
        return;
    }
    // Most likely the newest song read ahead's: it is told as that song's failure.
    if (arriveAll())
        reportError(message);
}

void GstEngine::Private::reportError(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    if (err)
        qCInfo(lcEngine).noquote() << "error in" << QString::fromLocal8Bit(file) << "from"
                                   << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                                   << g_quark_to_string(err->domain) << "code" << err->code << ":" << err->message
                                   << "| debug:" << (debug ? debug : "");
    QString text = err ? describeFailure(err) : QStringLiteral("The file cannot be played.");
    // A picture or a video without sound finds no decoder only because
    // the player keeps none for them.
    if (missingOtherDecoder && !missingAudioDecoder)
        text = QStringLiteral("This is not an audio file.");
    g_clear_error(&err);
    g_free(debug);
    halt(true);
    emit q->error(text);
}

void GstEngine::Private::onStateChanged(GstMessage *message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin) || started || state != State::Playing)
        return;
    GstState newState = GST_STATE_NULL;
    gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
    if (newState != GST_STATE_PLAYING)
        return;
    started = true;
    emit q->playing();
    if (state == State::Playing && output == Output::Automatic && fellBackToFakeSink(sink)) {
        // Songs follow one at a time, each trying the real output again.
        silentFallback = true;
        outputIsFallback = true;
        emit q->noSoundOutput();
    }
}

void GstEngine::Private::onTags(GstMessage *message)
{
    if (state == State::Stopped)
        return;
    GstTagList *list = nullptr;
    gst_message_parse_tag(message, &list);
    QMap<QString, QString> found;
    for (const auto &[tag, key] : {std::pair{GST_TAG_TITLE, "title"}, std::pair{GST_TAG_ARTIST, "artist"},
                                   std::pair{GST_TAG_ALBUM, "album"}}) {
        gchar *value = nullptr;
        if (list && gst_tag_list_get_string(list, tag, &value) && value && *value)
            found.insert(QLatin1String(key), QString::fromUtf8(value));
        g_free(value);
    }
    if (list)
        gst_tag_list_unref(list);
    {
        // The tags of a song read ahead wait for its sound.
        Locked locked(lock);
        if (TakenSong *taken = timeline.newestTaken()) {
            taken->tags.insert(found);
            return;
        }
    }
    bool changed = false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        changed = changed || tags.value(it.key()) != it.value();
        tags.insert(it.key(), it.value());
    }
    if (changed)
        emit q->tagsChanged();
}

void GstEngine::Private::onElementMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return;
    GstCaps *caps = nullptr;
    if (g_strcmp0(gst_structure_get_string(s, "type"), "decoder") != 0
        || !gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
        return;
    gchar *wanted = gst_caps_to_string(caps);
    qCInfo(lcEngine).noquote() << "no decoder for" << wanted << "in" << QString::fromLocal8Bit(file);
    g_free(wanted);
    const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
        missingAudioDecoder = true;
    else
        missingOtherDecoder = true;
    gst_caps_unref(caps);
}

void GstEngine::Private::onDurationKnown()
{
    {
        Locked locked(lock);
        if (!readAheadEmpty(locked))
            return;
    }
    gint64 len = 0;
    if (state == State::Stopped || !gst_element_query_duration(playbin, GST_FORMAT_TIME, &len) || len <= 0
        || toMs(len) == duration)
        return;
    duration = toMs(len);
    emit q->durationChanged(duration);
}
