// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstgainstage.h"

namespace {

// ReplayGain's reference, in its own terms (89 dB SPL): our gains are to it.
constexpr double ReplayGainReferenceDb = 89.0;

const char *const GainTagNames[] = {GST_TAG_TRACK_GAIN, GST_TAG_TRACK_PEAK, GST_TAG_ALBUM_GAIN, GST_TAG_ALBUM_PEAK,
                                     GST_TAG_REFERENCE_LEVEL};

// Tag names are compared in full with g_strcmp0, which also takes a null name and simply finds no
// match for it.
bool isGainTag(const gchar *tag)
{
    for (const char *gain : GainTagNames)
        if (g_strcmp0(tag, gain) == 0)
            return true;
    return false;
}

} // namespace

// The bin takes over the floating reference to rgvolume, so the caller owns the returned bin and,
// apart from it, the pad in volumeSink, which it must unref. On null, volumeSink is not written.
GstElement *makeGainStage(double preampDb, GstPad **volumeSink)
{
    GstElement *volume = gst_element_factory_make("rgvolume", nullptr);
    if (!volume)
        return nullptr;
    // No headroom: a gain is held back where the peak would clip.
    g_object_set(volume, "pre-amp", preampDb, "headroom", 0.0, "fallback-gain", 0.0, nullptr);
    GstElement *bin = gst_bin_new("gain-stage");
    gst_bin_add(GST_BIN(bin), volume);
    *volumeSink = gst_element_get_static_pad(volume, "sink");
    GstPad *src = gst_element_get_static_pad(volume, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", *volumeSink));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(src);
    return bin;
}

// Track and album values are the same pair, so rgvolume lands on one gain whichever of the two it
// prefers. With -6 dB and a pre-amp of 0 it applies -6 dB, as the reference told is ReplayGain's
// own.
void tellGain(GstPad *volumeSink, double gainDb, double peak)
{
    GstTagList *list = gst_tag_list_new(GST_TAG_TRACK_GAIN, gainDb, GST_TAG_TRACK_PEAK, peak, GST_TAG_ALBUM_GAIN,
                                        gainDb, GST_TAG_ALBUM_PEAK, peak, GST_TAG_REFERENCE_LEVEL,
                                        ReplayGainReferenceDb, nullptr);
    gst_pad_send_event(volumeSink, gst_event_new_tag(list));
}

GstPadProbeReturn withoutGainTags(GstPadProbeInfo *info)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    GstTagList *list = nullptr;
    gst_event_parse_tag(event, &list);
    bool any = false;
    for (int i = 0; list && i < gst_tag_list_n_tags(list); ++i)
        any = any || isGainTag(gst_tag_list_nth_tag_name(list, guint(i)));
    if (!any)
        return GST_PAD_PROBE_OK;
    // The parsed list still belongs to the event and may be shared, so the tags are removed from a
    // copy.
    GstTagList *rest = gst_tag_list_copy(list);
    for (const char *gain : GainTagNames)
        gst_tag_list_remove_tag(rest, gain);
    if (gst_tag_list_is_empty(rest)) {
        gst_tag_list_unref(rest);
        // On a drop GStreamer releases the event itself, so it must not be unreffed here as it is
        // below.
        return GST_PAD_PROBE_DROP;
    }
    // The probe's info holds one reference to the event. The old event gives it up and the new
    // one, which takes over the copied list, is put in its place.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_tag(rest);
    return GST_PAD_PROBE_OK;
}
