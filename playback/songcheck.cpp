// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songcheck.h"

#include <gst/gst.h>

#include <atomic>

namespace {

// Opens a song in a GStreamer pipeline and waits for the first of three things: a decoded sample,
// a spent read budget, or an error or end of stream. The callbacks run on GStreamer's threads and
// do not decide the outcome; they count into the shared Check and post application messages on the
// pipeline's bus. checkSong() waits on that bus in its own thread and turns the message that ends
// the wait into the outcome. Check lives on its stack, so the pipeline must be stopped before it
// returns.
struct Check
{
    qint64 maxBytes = 0;
    qint64 maxReads = 0;
    std::atomic<qint64> read{0};
    std::atomic<qint64> reads{0};
    std::atomic<bool> over{false};
    // The reference is held by checkSong(), which gives it up after the pipeline has stopped.
    GstBus *bus = nullptr;
};

GstPadProbeReturn countBytes(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *c = static_cast<Check *>(self);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // A probe call without a buffer carries no data, so it is not counted.
    if (!buffer)
        return GST_PAD_PROBE_OK;
    const qint64 size = qint64(gst_buffer_get_size(buffer));
    // fetch_add() returns the value before the addition, hence the size added again for bytes and
    // the strict comparison for reads. With maxBytes 100, reads of 60 and 40 pass and one more
    // byte is over; with maxReads 3, the counts 0, 1 and 2 pass and the fourth read is over.
    if (c->read.fetch_add(size) + size <= c->maxBytes && c->reads.fetch_add(1) < c->maxReads)
        return GST_PAD_PROBE_OK;
    // Told once; the check is torn down from there, a few reads later at most.
    if (!c->over.exchange(true))
        gst_bus_post(c->bus, gst_message_new_application(nullptr, gst_structure_new_empty("over-budget")));
    return GST_PAD_PROBE_OK;
}

void onSource(GstElement *, GstElement *source, gpointer self)
{
    if (GstPad *pad = gst_element_get_static_pad(source, "src")) {
        // Both push and pull are asked for, since the source may be driven either way, depending
        // on what follows it.
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_PUSH | GST_PAD_PROBE_TYPE_PULL),
                          countBytes, self, nullptr);
        gst_object_unref(pad);
    }
}

void onDecoded(GstElement *, GstPad *pad, gpointer sink)
{
    GstPad *sinkPad = gst_element_get_static_pad(GST_ELEMENT(sink), "sink");
    // The sink takes one stream; further pads of a song with several are left unlinked.
    if (!gst_pad_is_linked(sinkPad))
        gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// May be called more than once, but only the first message is waited for.
void onSample(GstElement *, GstBuffer *, GstPad *, gpointer self)
{
    auto *c = static_cast<Check *>(self);
    gst_bus_post(c->bus, gst_message_new_application(nullptr, gst_structure_new_empty("decoded")));
}

} // namespace

SongOutcome checkSong(const QByteArray &uri, qint64 maxBytes, qint64 maxReads, bool *missingPlugin)
{
    Check check;
    check.maxBytes = maxBytes;
    check.maxReads = maxReads;
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *decode = gst_element_factory_make("uridecodebin", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (!decode || !sink) {
        // New elements have a floating reference; sinking it first makes it an ordinary one, which
        // the unref then releases. Either of the two may be null here.
        for (GstElement *e : {decode, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(pipeline);
        return SongOutcome::Refused;
    }
    check.bus = gst_element_get_bus(pipeline);
    GstCaps *raw = gst_caps_from_string("audio/x-raw");
    g_object_set(decode, "uri", uri.constData(), "caps", raw, nullptr);
    gst_caps_unref(raw);
    // Without signal-handoffs the sink emits neither signal. Without sync it does not hold samples
    // back to their time on the clock.
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(onSample), &check);
    g_signal_connect(sink, "preroll-handoff", G_CALLBACK(onSample), &check);
    g_signal_connect(decode, "source-setup", G_CALLBACK(onSource), &check);
    g_signal_connect(decode, "pad-added", G_CALLBACK(onDecoded), sink);
    // The pipeline takes both elements over, so releasing it at the end releases them too.
    gst_bin_add_many(GST_BIN(pipeline), decode, sink, nullptr);
    SongOutcome outcome = SongOutcome::Refused;
    // Paused is enough: the sink takes the first sample as its preroll, and no playing is needed.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE) {
        for (;;) {
            GstMessage *msg = gst_bus_timed_pop_filtered(
                check.bus, GST_CLOCK_TIME_NONE,
                GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT | GST_MESSAGE_APPLICATION));
            const GstStructure *s = gst_message_get_structure(msg);
            const GstMessageType type = GST_MESSAGE_TYPE(msg);
            if (type == GST_MESSAGE_ELEMENT) {
                // Only ever set to true, so the caller has to start it at false. The message does
                // not end the wait; the outcome comes with a later one.
                if (missingPlugin && s && gst_structure_has_name(s, "missing-plugin"))
                    *missingPlugin = true;
                gst_message_unref(msg);
                continue;
            }
            // The bus keeps the order of posting, so a sample decoded before the budget ran out
            // still counts as Done.
            if (type == GST_MESSAGE_APPLICATION)
                outcome = gst_structure_has_name(s, "decoded") ? SongOutcome::Done : SongOutcome::OverBudget;
            // An error after the budget ran out is the budget's.
            else if (check.over)
                outcome = SongOutcome::OverBudget;
            // The structure belongs to the message, so this comes after its last use.
            gst_message_unref(msg);
            break;
        }
    }
    // Ends the streaming threads, and with them the callbacks that point into check, before the
    // bus and the stack frame go.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(check.bus);
    gst_object_unref(pipeline);
    return outcome;
}
