// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengineprivate.h"

#include <QCoreApplication>
#include <utility>

// Threads, and what each owns.
//
// - The main thread (Qt's event loop, which runs GLib's main context and so
//   the bus watch) owns Private: the pipeline and its state, the opened
//   file, the timers and every signal.
// - playbin's streaming threads call in at three places: onAboutToFinish,
//   on the thread that has read the playing song to its end, reads the
//   next song ahead; onSinkData (and onCaptured), on the sink's thread,
//   numbers each song's sound as it arrives, finds its first sample and
//   drops what must not be heard; onGainData (gstloudness.cpp), on the
//   same thread before the sink, sets each song's gain at its first sample.
//   None waits for the main thread: what they find reaches it as bus
//   messages, in order with GStreamer's own.
// - The loudness meter measures on threads of its own; it shares only the
//   loudness cache with the engine, which guards itself.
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
// How often a song playing silently looks whether the desktop's output is back.
constexpr int OutputRetryMs = 2000;
// How long a song opened again to seek in it may take to be ready.
constexpr GstClockTime ReopenWait = GST_SECOND;
// What Output::Capture keeps.
const char *const CaptureCaps = "audio/x-raw,format=S16LE,channels=1,layout=interleaved";

} // namespace

GstEngine::GstEngine(Output output, QObject *parent) : QObject(parent), d(std::make_unique<Private>(this, output))
{
    qRegisterMetaType<UpcomingSong>();
    d->heardCheck.setInterval(HeardCheckMs);
    connect(&d->heardCheck, &QTimer::timeout, this, [this] { d->checkHeard(position()); });
    d->arrival.setSingleShot(true);
    d->arrival.setTimerType(Qt::PreciseTimer);
    connect(&d->arrival, &QTimer::timeout, this, [this] {
        if (d->arriveSongs(true))
            d->scheduleArrival();
    });
    d->outputRetry.setInterval(OutputRetryMs);
    connect(&d->outputRetry, &QTimer::timeout, this, [this] { d->retryOutput(); });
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
    if (d->gainSink)
        gst_object_unref(d->gainSink);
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
    // The song read last has been read to its end, so its decoder knows its
    // length; playbin lets go of it soon after, so this is the moment to ask.
    QByteArray lastRead;
    {
        Locked locked(lock);
        if (!files.empty())
            lastRead = files.back().uri();
    }
    const qint64 ms = lengthOf(lastRead);
    // What follows is already known: no need to ask the main thread.
    std::optional<UpcomingSong> next;
    {
        Locked locked(lock);
        if (TakenSong *last = timeline.newestTaken(); last && last->durationMs == 0)
            last->durationMs = ms;
        else if (!last && playingLengthMs == 0)
            playingLengthMs = ms;
        if (readingAhead && !outputIsFallback)
            next = timeline.nextToTake();
    }
    if (!next)
        return;
    QString reason;
    readPluginsWantedBy(next->path); // mostly read already, as the sequence was told
    SongFile song = SongFile::open(next->path, &reason);
    const QByteArray uri = song.uri();
    SongGain gain = song.isOpen() ? gainOf(song, next->path) : SongGain{};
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
        gainsAhead.push_back(std::move(gain));
    }
    // Told before playbin sees it: what it says of the song comes after.
    gst_element_post_message(playbin, gst_message_new_application(GST_OBJECT(playbin),
                                                                  gst_structure_new_empty(QueueTakenMessage)));
    g_object_set(playbin, "uri", uri.constData(), nullptr);
}

GstPadProbeReturn GstEngine::Private::onSinkData(GstPad *, GstPadProbeInfo *info, gpointer self)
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
    if (buffer && d->awaitFirstBuffer) {
        d->awaitFirstBuffer = false;
        ++d->songs;
        const guint64 at = gst_segment_to_running_time(&d->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        GstStructure *s = gst_structure_new(FirstSampleMessage, "running-time", G_TYPE_UINT64, at, nullptr);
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
    if (meter)
        loudnessCache->load(); // read by the meter's thread; the first song waits for it
    playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return false;
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "flags", PlayFlagAudio | PlayFlagSoftVolume, "volume", volume, nullptr);
    installSink();
    if (GstElement *stage = makeGainStage())
        g_object_set(playbin, "audio-filter", stage, nullptr);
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
    outputRetry.stop();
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
    d->retriedWithLater = false;
    {
        Locked locked(d->lock);
        d->timeline.open();
    }
    d->setState(State::Playing);
    // From the event loop, so what follows (setSequence()) is known before
    // the song can be read to its end; and the first start of a run may
    // still be under way on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this, opening, song] {
            whenGStreamerStarted(this, [this, opening, song](bool) {
                if (opening == d->opening && d->state != State::Stopped)
                    d->openSong(song);
            });
        },
        Qt::QueuedConnection);
}

void GstEngine::Private::openSong(std::shared_ptr<SongFile> song)
{
    if (!ensurePipeline()) {
        fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
        return;
    }
    if (silentFallback) {
        // Played silently last time: the sound server may be back.
        gst_element_set_state(playbin, GST_STATE_NULL);
        installSink();
    }
    readPluginsWantedBy(file);
    g_object_set(playbin, "uri", song->uri().constData(), nullptr);
    openingSampleSeen = false;
    playingSong = songs + 1; // the sink is flushed: the opening's sound comes next
    SongGain gain = gainOf(*song, file);
    {
        Locked locked(lock);
        files.push_back(std::move(*song));
        gainsAhead.push_back(std::move(gain));
        playingLengthMs = 0;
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
    if (meter)
        meter->stop();
    outputRetry.stop();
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
        gainsAhead.clear();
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
    SongGain gain = gainOf(song, file);
    {
        Locked locked(lock);
        timeline.reopen();
        files.push_back(std::move(song));
        gainsAhead.push_back(std::move(gain));
        playingLengthMs = duration;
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
    // The next song's decoder is in memory before it is read ahead.
    if (!songs.isEmpty())
        readPluginsWantedAhead(songs.at(0).path);
    d->measureAhead(songs);
}

void GstEngine::Private::onFirstSample(qint64 runningTimeNs)
{
    // A song read at once is taken before its own first sample reaches the
    // sink; by then its decoder knows its length.
    if (!std::exchange(openingSampleSeen, true)) {
        learnLengths();
        return;
    }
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
        timeline.firstSampleDue(qMax<qint64>(0, runningTimeNs - nowNs) / GST_MSECOND);
    }
    learnLengths();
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

bool GstEngine::Private::arriveSongs(bool onlyWhenDue)
{
    for (;;) {
        std::optional<SongTimeline::Arrival> next;
        {
            Locked locked(lock);
            next = timeline.arrive(onlyWhenDue);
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
    // The song before has played to its end, however long after the last look.
    checkHeard(duration);
    std::optional<SongFile> done; // the song before is read no more
    {
        Locked locked(lock);
        if (files.size() > 1) {
            done.emplace(std::move(files.front()));
            files.pop_front();
        }
        playingLengthMs = taken.durationMs;
    }
    file = taken.song.path;
    tags = taken.tags;
    ++opening;
    ++playingSong;
    duration = taken.durationMs;
    if (duration == 0) {
        // Its decoder had not told its length when its sound arrived.
        QByteArray uri;
        {
            Locked locked(lock);
            if (!files.empty())
                uri = files.front().uri();
        }
        duration = lengthOf(uri);
    }
    heard = false;
    missingAudioDecoder = missingOtherDecoder = false;
    heardCheck.start();
    emit q->nextStarted(taken.song);
    emit q->tagsChanged();
    emit q->durationChanged(duration);
}

// What the player shows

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

