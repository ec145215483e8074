// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline as the main thread makes, feeds, resets and asks it (the
// thread model is written in gstsongpipeline.h); hand() runs on a streaming
// thread too, for a song read ahead. The streaming threads' callbacks are in
// gststreaming.cpp.
#include "playback/gstsongpipeline.h"

#include "playback/gstgainstage.h"
#include "playback/gststartup.h"

#include <utility>

namespace {

// GstPlayFlags of playbin: audio only, volume applied in software.
constexpr guint PlayFlagAudio = 1u << 1;
constexpr guint PlayFlagSoftVolume = 1u << 4;
// What Output::Capture keeps.
const char *const CaptureCaps = "audio/x-raw,format=S16LE,channels=1,layout=interleaved";

// What the decoded streams of source's decoding bin say of their length, in ns; 0 while unknown.
gint64 decodedLength(GstElement *source)
{
    GstObject *decoding = gst_object_get_parent(GST_OBJECT(source));
    if (!decoding)
        return 0;
    gint64 length = 0;
    GstIterator *pads = gst_element_iterate_src_pads(GST_ELEMENT(decoding));
    GValue item = G_VALUE_INIT;
    while (length <= 0 && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        if (!gst_pad_query_duration(GST_PAD(g_value_get_object(&item)), GST_FORMAT_TIME, &length))
            length = 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    gst_object_unref(decoding);
    return length;
}

} // namespace

GstSongPipeline::GstSongPipeline(Output output, const PlaybackClock &clock, SinkMaker desktopSink)
    : m_output(output), m_desktopSink(std::move(desktopSink)), m_timeline(clock)
{
}

GstSongPipeline::~GstSongPipeline()
{
    // Here only once no call is stuck (release(), or the thread of abandon()).
    stopCalls();
    if (m_playbin) {
        m_desktop = false; // what is left runs here, the stuck call returned
        m_stuck = false;
        reset(GST_STATE_NULL);
        if (m_watched)
            gst_bus_remove_watch(m_bus);
        gst_object_unref(m_bus);
        gst_object_unref(m_playbin);
    }
    if (m_gainSink)
        gst_object_unref(m_gainSink);
}

void GstSongPipeline::release(std::unique_ptr<GstSongPipeline> pipeline)
{
    if (pipeline && pipeline->isMade()
        && !pipeline->call([](GstElement *playbin) { gst_element_set_state(playbin, GST_STATE_NULL); }))
        abandon(std::move(pipeline));
}

void GstSongPipeline::abandon(std::unique_ptr<GstSongPipeline> pipeline)
{
    if (!pipeline || !pipeline->isMade())
        return;
    {
        Locked locked(pipeline->m_lock);
        pipeline->m_readingAhead = false;
    }
    if (std::exchange(pipeline->m_watched, false))
        gst_bus_remove_watch(pipeline->m_bus);
    // Made on the main thread, so it runs at the main thread's priority.
    std::thread([doomed = std::move(pipeline)]() mutable { doomed.reset(); }).detach();
}

bool GstSongPipeline::call(std::function<void(GstElement *)> job)
{
    if (!m_playbin)
        return true;
    if (m_stuck)
        return false;
    if (!usesDesktopOutput()) {
        job(m_playbin);
        return true;
    }
    std::unique_lock locked(m_callLock);
    if (!m_caller.joinable())
        m_caller = std::thread([this] { runCalls(); });
    m_call = [job = std::move(job), playbin = m_playbin] { job(playbin); };
    m_callDone = false;
    m_callWake.notify_all();
    if (m_callWake.wait_for(locked, CallBound, [this] { return m_callDone; }))
        return true;
    m_stuck = true;
    qCWarning(lcEngine) << "the sound output did not answer within" << CallBound.count() << "ms";
    return false;
}

void GstSongPipeline::runCalls()
{
    std::unique_lock locked(m_callLock);
    for (;;) {
        m_callWake.wait(locked, [this] { return m_callsEnd || m_call; });
        if (!m_call)
            return;
        std::function<void()> job = std::exchange(m_call, nullptr);
        locked.unlock();
        job();
        locked.lock();
        m_callDone = true;
        m_callWake.notify_all();
    }
}

void GstSongPipeline::stopCalls()
{
    {
        std::lock_guard locked(m_callLock);
        m_callsEnd = true;
    }
    m_callWake.notify_all();
    if (m_caller.joinable())
        m_caller.join(); // waits for a stuck call to return
}

bool GstSongPipeline::make(std::shared_ptr<const SongReader> reader, std::optional<double> preampDb, GstBusFunc onBus,
                       gpointer busData)
{
    m_reader = std::move(reader);
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (!m_playbin)
        return false;
    gst_object_ref_sink(m_playbin);
    g_object_set(m_playbin, "flags", PlayFlagAudio | PlayFlagSoftVolume, nullptr);
    installSink();
    if (preampDb) {
        if (GstElement *stage = makeGainStage(*preampDb)) {
            g_object_set(m_playbin, "audio-filter", stage, nullptr);
        } else {
            qCWarning(lcEngine) << "GStreamer's rgvolume is missing: songs play at their own level";
        }
    }
    tuneOutputs(m_playbin);
    g_signal_connect(m_playbin, "about-to-finish", G_CALLBACK(&GstSongPipeline::onAboutToFinish), this);
    m_bus = gst_element_get_bus(m_playbin);
    gst_bus_add_watch(m_bus, onBus, busData);
    m_watched = true;
    return true;
}

GstElement *GstSongPipeline::makeGainStage(double preampDb)
{
    GstElement *stage = ::makeGainStage(preampDb, &m_gainSink);
    if (!stage)
        return nullptr;
    GstPad *sink = gst_element_get_static_pad(stage, "sink");
    gst_pad_add_probe(sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &GstSongPipeline::onGainData, this, nullptr);
    gst_object_unref(sink);
    return stage;
}

void GstSongPipeline::setReader(std::shared_ptr<const SongReader> reader)
{
    Locked locked(m_lock);
    m_reader = std::move(reader);
}

void GstSongPipeline::installSink()
{
    // Our own sink, so that a fallback to no output can be seen inside it.
    m_sink = makeSink();
    m_outputIsFallback = m_output == Output::Automatic && !m_desktop;
    if (!m_sink)
        return;
    if (GstPad *pad = gst_element_get_static_pad(m_sink, "sink")) {
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &GstSongPipeline::onSinkData, this, nullptr);
        gst_object_unref(pad);
    }
    g_object_set(m_playbin, "audio-sink", m_sink, nullptr); // playbin takes the floating ref
}

void GstSongPipeline::replaceSink()
{
    if (m_playbin)
        installSink();
}

GstElement *GstSongPipeline::makeSink()
{
    if (usesDesktopOutput())
        return m_desktopSink ? m_desktopSink() : gst_element_factory_make("autoaudiosink", nullptr);
    GstElement *fake = gst_element_factory_make("fakesink", nullptr);
    if (!fake)
        return nullptr;
    g_object_set(fake, "sync", TRUE, nullptr);
    if (m_output == Output::Silent)
        return fake;
    // Capture: the same, in one format, handing each buffer over as it plays.
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps *caps = gst_caps_from_string(CaptureCaps);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(fake, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(fake, "handoff", G_CALLBACK(&GstSongPipeline::onCaptured), this);
    gst_bin_add_many(GST_BIN(bin), filter, fake, nullptr);
    gst_element_link(filter, fake);
    GstPad *pad = gst_element_get_static_pad(filter, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

// Handing songs over

bool GstSongPipeline::hand(SongRecord record, Hand how)
{
    const QByteArray uri = record.file.uri();
    {
        Locked locked(m_lock);
        if (how == Hand::ReadAhead && (!m_readingAhead || !m_timeline.take(record.song)))
            return false; // stopped or changed meanwhile: the end starts what follows now
        record.number = ++m_handed;
        m_records.push_back(std::move(record));
        m_readingAhead = true;
    }
    if (how == Hand::ReadAhead) {
        // Told before playbin sees it: what it says of the song comes after.
        gst_element_post_message(m_playbin, gst_message_new_application(GST_OBJECT(m_playbin),
                                                                        gst_structure_new_empty(QueueTakenMessage)));
    }
    // A reset waits for the streaming threads, so the record outlives the
    // uri given here until playbin is given another.
    g_object_set(m_playbin, "uri", uri.constData(), nullptr);
    if (how == Hand::Opening) {
        m_named = {}; // the file playbin named before
        m_hasSong = true;
    }
    return true;
}

void GstSongPipeline::handOpening(SongRecord record)
{
    hand(std::move(record), Hand::Opening);
}

bool GstSongPipeline::reset(GstState target)
{
    {
        Locked locked(m_lock);
        m_readingAhead = false;
    }
    if (m_playbin) {
        // Joins the streaming threads: none is inside a callback from here on.
        // Stuck, they may still be: the records stay with the pipeline.
        if (!call([target](GstElement *playbin) { gst_element_set_state(playbin, target); }))
            return false;
        gst_bus_set_flushing(m_bus, TRUE); // what the stopped song said is dropped
        gst_bus_set_flushing(m_bus, FALSE);
    }
    std::deque<SongRecord> closing;
    {
        Locked locked(m_lock);
        closing.swap(m_records);
        m_gainNext = m_handed + 1;
    }
    // playbin names the newest file until it is given another.
    if (!closing.empty())
        m_named = std::move(closing.back().file);
    m_hasSong = false;
    m_silenceAbove = std::numeric_limits<quint64>::max();
    return true;
}

bool GstSongPipeline::setState(GstState state)
{
    // Nothing handed since the last reset: playbin would open the file it
    // named before, which is not the one wanted.
    if (m_playbin && (state <= GST_STATE_READY || m_hasSong))
        return call([state](GstElement *playbin) { gst_element_set_state(playbin, state); });
    return true;
}

// What the main thread asks

qint64 GstSongPipeline::queriedPosition() const
{
    gint64 pos = 0;
    if (!m_playbin || !gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return toMs(pos);
}

qint64 GstSongPipeline::lengthOf(const QByteArray &uri) const
{
    // The pipeline as a whole answers for whichever song it reads last: a
    // song's length is asked of the decoder its own source feeds.
    if (!m_playbin || uri.isEmpty())
        return 0;
    gint64 length = 0;
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(m_playbin));
    GValue item = G_VALUE_INIT;
    bool found = false;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (GST_IS_URI_HANDLER(element) && gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) == GST_URI_SRC) {
            gchar *own = gst_uri_handler_get_uri(GST_URI_HANDLER(element));
            found = own && uri == own;
            g_free(own);
            if (found)
                length = decodedLength(element);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return length > 0 ? toMs(length) : 0;
}

QByteArray GstSongPipeline::captured() const
{
    Locked locked(m_lock);
    return m_captured;
}
