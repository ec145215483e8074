// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnessmeter.h"

#include "playback/gststartup.h"
#include "playback/loudnesscache.h"
#include "playback/songfile.h"
#include "playback/tagreader.h"

#include <gst/gst.h>
#include <ebur128.h>

#include <cmath>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr double ReferenceLufs = -18.0;
constexpr double MaxGainDb = 51.0;
// How soon a stop, or the end of the program, cuts a measure short.
constexpr GstClockTime CancelLook = 20 * GST_MSECOND;

// A task pool whose threads are the measure's own and run at the lowest
// priority. GStreamer's default pool shares its threads with playback,
// and a thread's priority cannot be raised back.
struct LowPriorityPool
{
    GstTaskPool parent;
};
struct LowPriorityPoolClass
{
    GstTaskPoolClass parent_class;
};

G_DEFINE_TYPE(LowPriorityPool, low_priority_pool, GST_TYPE_TASK_POOL)

void lowerThisThread()
{
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19);
}

gpointer pushTask(GstTaskPool *, GstTaskPoolFunction func, gpointer data, GError **)
{
    return new std::thread([func, data] {
        lowerThisThread();
        func(data);
    });
}

void joinTask(GstTaskPool *, gpointer id)
{
    auto *thread = static_cast<std::thread *>(id);
    thread->join();
    delete thread;
}

void prepareTasks(GstTaskPool *, GError **) {}
void cleanupTasks(GstTaskPool *) {}

void low_priority_pool_class_init(LowPriorityPoolClass *klass)
{
    GstTaskPoolClass *pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = prepareTasks;
    pool->cleanup = cleanupTasks;
    pool->push = pushTask;
    pool->join = joinTask;
}

void low_priority_pool_init(LowPriorityPool *) {}

GstBusSyncReply onSyncMessage(GstBus *, GstMessage *message, gpointer pool)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STREAM_STATUS) {
        GstStreamStatusType type;
        gst_message_parse_stream_status(message, &type, nullptr);
        const GValue *task = gst_message_get_stream_status_object(message);
        if (type == GST_STREAM_STATUS_TYPE_CREATE && task && G_VALUE_HOLDS(task, GST_TYPE_TASK))
            gst_task_set_pool(GST_TASK(g_value_get_object(task)), GST_TASK_POOL(pool));
    }
    return GST_BUS_PASS;
}

struct Measure
{
    ebur128_state *state = nullptr;
    unsigned channels = 0;
    const std::atomic<bool> *cancel = nullptr;
    ~Measure()
    {
        if (state)
            ebur128_destroy(&state);
    }
};

void onSamples(GstElement *, GstBuffer *buffer, GstPad *pad, gpointer self)
{
    auto *m = static_cast<Measure *>(self);
    if (*m->cancel)
        return;
    if (!m->state) {
        GstCaps *caps = gst_pad_get_current_caps(pad);
        gint channels = 0;
        gint rate = 0;
        if (caps) {
            const GstStructure *s = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(s, "channels", &channels);
            gst_structure_get_int(s, "rate", &rate);
            gst_caps_unref(caps);
        }
        if (channels <= 0 || rate <= 0)
            return;
        m->channels = unsigned(channels);
        m->state = ebur128_init(m->channels, unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
        if (!m->state)
            return;
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    ebur128_add_frames_float(m->state, reinterpret_cast<const float *>(map.data),
                             map.size / (sizeof(float) * m->channels));
    gst_buffer_unmap(buffer, &map);
}

void onDecoded(GstElement *, GstPad *pad, gpointer convert)
{
    GstPad *sink = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    if (!gst_pad_is_linked(sink))
        gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

// uridecodebin ! audioconvert ! F32 ! fakesink, as fast as it decodes.
GstElement *makeMeasurePipeline(const QByteArray &uri, Measure *m)
{
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (!decode || !convert || !filter || !sink) {
        for (GstElement *e : {decode, convert, filter, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(pipeline);
        return nullptr;
    }
    GstCaps *raw = gst_caps_from_string("audio/x-raw");
    GstCaps *f32 = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved");
    g_object_set(decode, "uri", uri.constData(), "caps", raw, nullptr);
    g_object_set(filter, "caps", f32, nullptr);
    gst_caps_unref(raw);
    gst_caps_unref(f32);
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(onSamples), m);
    g_signal_connect(decode, "pad-added", G_CALLBACK(onDecoded), convert);
    gst_bin_add_many(GST_BIN(pipeline), decode, convert, filter, sink, nullptr);
    gst_element_link_many(convert, filter, sink, nullptr);
    return pipeline;
}

} // namespace

std::optional<MeasuredGain> measureLoudness(const QByteArray &uri, const std::atomic<bool> &cancel, bool *missingPlugin)
{
    Measure m;
    m.cancel = &cancel;
    GstElement *pipeline = makeMeasurePipeline(uri, &m);
    if (!pipeline)
        return std::nullopt;
    static GstTaskPool *pool = GST_TASK_POOL(g_object_new(low_priority_pool_get_type(), nullptr));
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, onSyncMessage, pool, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bool done = false;
    while (!cancel) {
        GstMessage *msg = gst_bus_timed_pop_filtered(
            bus, CancelLook, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
        if (!msg)
            continue;
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ELEMENT) {
            const GstStructure *s = gst_message_get_structure(msg);
            if (missingPlugin && s && gst_structure_has_name(s, "missing-plugin"))
                *missingPlugin = true;
            gst_message_unref(msg);
            continue;
        }
        done = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
        gst_message_unref(msg);
        break;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    double lufs = -HUGE_VAL;
    if (!done || cancel || !m.state || ebur128_loudness_global(m.state, &lufs) != EBUR128_SUCCESS
        || !std::isfinite(lufs))
        return std::nullopt;
    double peak = 0;
    for (unsigned c = 0; c < m.channels; ++c) {
        double p = 0;
        if (ebur128_sample_peak(m.state, c, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    return MeasuredGain{std::clamp(ReferenceLufs - lufs, -MaxGainDb, MaxGainDb), std::max(peak, 1e-4)};
}

LoudnessMeter::LoudnessMeter(std::shared_ptr<LoudnessCache> cache, bool untagged, QObject *parent)
    : QObject(parent), m_cache(std::move(cache)), m_untagged(untagged), m_thread([this] { run(); })
{
}

LoudnessMeter::~LoudnessMeter()
{
    {
        std::lock_guard locked(m_lock);
        m_quit = true;
        m_cancel = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LoudnessMeter::measure(const QList<QByteArray> &paths)
{
    {
        std::lock_guard locked(m_lock);
        m_wanted = paths;
        if (!m_current.isEmpty()) {
            // One stopped already is measured again, after the rest.
            if (paths.contains(m_current) && !m_cancel)
                m_wanted.removeAll(m_current);
            else
                m_cancel = true;
        }
    }
    m_wake.notify_all();
}

void LoudnessMeter::stop()
{
    std::lock_guard locked(m_lock);
    m_wanted.clear();
    if (!m_current.isEmpty())
        m_cancel = true;
}

void LoudnessMeter::run()
{
    // At full priority, as is all this thread does (GStreamer's shared
    // threads, made for playback too, take their priority from the thread
    // that first needs one; only the measure's own threads run lower, in
    // LowPriorityPool). The cache is read here, never on the main thread: a
    // song that starts before this is done plays unmeasured.
    m_cache->load();
    std::unique_lock locked(m_lock);
    for (;;) {
        m_wake.wait(locked, [this] { return m_quit || !m_wanted.isEmpty(); });
        if (m_quit)
            return;
        m_current = m_wanted.takeFirst();
        m_cancel = false;
        const QByteArray path = m_current;
        locked.unlock();
        measureOne(path);
        locked.lock();
        m_current.clear();
    }
}

void LoudnessMeter::measureOne(const QByteArray &path)
{
    QString reason;
    const SongFile song = SongFile::open(path, &reason);
    if (!song.isOpen() || !startGStreamer())
        return;
    const FileKey key = fileKey(song.fd(), path);
    const QByteArray settled = path + ' ' + QByteArray::number(key.size) + ' ' + QByteArray::number(key.modifiedNs);
    {
        std::lock_guard locked(m_lock);
        if (m_settled.contains(settled))
            return;
    }
    if (m_cache->find(key))
        return;
    auto settle = [&] {
        std::lock_guard locked(m_lock);
        m_settled.append(settled);
        if (m_settled.size() > 256)
            m_settled.removeFirst();
    };
    // Its own tags say how loud it is and how far it may be raised: nothing to measure.
    const GainTags tags = TagReader(TagReader::Gains).read(song.fd()).gains;
    if (tags.hasGain() ? !tags.lacksPeak() : !m_untagged) {
        settle();
        return;
    }
    bool missingPlugin = false;
    std::optional<MeasuredGain> gain = measureLoudness(song.uri(), m_cancel, &missingPlugin);
    // Its decoder may be among the plugins left out of the start.
    if (!gain && missingPlugin && !m_cancel && loadLaterPlugins())
        gain = measureLoudness(song.uri(), m_cancel);
    if (!gain) {
        if (!m_cancel)
            settle();
        return;
    }
    m_cache->insert(key, *gain);
    // What the decode used goes back to the system, not kept in this thread's arena.
    malloc_trim(0);
    emit measured(path);
}
