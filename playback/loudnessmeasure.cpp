// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnessmeasure.h"

#include <gst/gst.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace {

// Measures a song by decoding it as fast as possible through a GStreamer pipeline and feeding the
// samples to libebur128. measureLoudness() builds the pipeline and waits on its bus, while
// onSamples() fills the shared Measure from a streaming thread. The results are read only after
// the pipeline is stopped, so the two never use the state at once. A cancelled, failed or silent
// measure gives nothing.
constexpr double ReferenceLufs = -18.0;
constexpr double MaxGainDb = 51.0;
// How soon a stop, or the end of the program, cuts a measure short.
constexpr GstClockTime CancelLook = 20 * GST_MSECOND;

struct Measure
{
    // Made at the first buffer; stays null when no samples came, which measureLoudness() takes as
    // no result.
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
    // The channels and rate are known only once the pad has caps, so the state cannot be made
    // before the first buffer.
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
    // Counted in frames, not samples: 4096 bytes of stereo float are 4096 / (4 * 2) = 512 frames.
    ebur128_add_frames_float(m->state, reinterpret_cast<const float *>(map.data),
                             map.size / (sizeof(float) * m->channels));
    gst_buffer_unmap(buffer, &map);
}

void onDecoded(GstElement *, GstPad *pad, gpointer convert)
{
    GstPad *sink = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    // Only the first pad is linked, so a file with several audio streams is measured by one of
    // them.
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
    // Without sync off the song would be decoded at playing speed; without signal-handoffs
    // onSamples() would never be called.
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(onSamples), m);
    g_signal_connect(decode, "pad-added", G_CALLBACK(onDecoded), convert);
    gst_bin_add_many(GST_BIN(pipeline), decode, convert, filter, sink, nullptr);
    // decode is not linked here: its pads appear only while it runs, and onDecoded() links them.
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
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    bool done = false;
    while (!cancel) {
        GstMessage *msg = gst_bus_timed_pop_filtered(
            bus, CancelLook, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
        // Nothing came within 20 ms: back to look at cancel.
        if (!msg)
            continue;
        // A missing plugin is noted but does not end the wait; the end of stream or an error does.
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
    // Stops the streaming threads, so onSamples() no longer runs when m is read below or
    // destroyed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    double lufs = -HUGE_VAL;
    // Silence has a loudness of minus infinity, which the finite check turns into no result.
    if (!done || cancel || !m.state || ebur128_loudness_global(m.state, &lufs) != EBUR128_SUCCESS
        || !std::isfinite(lufs))
        return std::nullopt;
    double peak = 0;
    // The loudest channel sets the peak, as one gain is applied to them all.
    for (unsigned c = 0; c < m.channels; ++c) {
        double p = 0;
        if (ebur128_sample_peak(m.state, c, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    // A song at -10 LUFS gets -8 dB; one at -70 would get 52 and is held at 51. The floor keeps
    // the peak above zero.
    return MeasuredGain{std::clamp(ReferenceLufs - lufs, -MaxGainDb, MaxGainDb), std::max(peak, 1e-4)};
}
