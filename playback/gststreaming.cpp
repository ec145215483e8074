// SPDX-License-Identifier: GPL-3.0-or-later
// The callbacks of playbin's streaming threads, and nothing else: none of
// this runs on the main thread (the thread model is written in
// gstsongpipeline.h).
#include "playback/gstsongpipeline.h"

#include <cmath>

#include "playback/gstgainstage.h"
#include "playback/gststartup.h"

void GstSongPipeline::onAboutToFinish(GstElement *, gpointer self)
{
    static_cast<GstSongPipeline *>(self)->readNextAhead();
}

void GstSongPipeline::readNextAhead()
{
    // The song read last has been read to its end, so its decoder knows its
    // length; playbin lets go of it soon after, so this is the moment to ask.
    QByteArray lastRead;
    {
        Locked locked(m_lock);
        if (!m_records.empty())
            lastRead = m_records.back().file.uri();
    }
    const qint64 ms = lengthOf(lastRead);
    // What follows is already known: no need to ask the main thread.
    std::optional<UpcomingSong> next;
    std::shared_ptr<const SongReader> reader;
    {
        Locked locked(m_lock);
        reader = m_reader;
        if (!m_records.empty() && m_records.back().lengthMs == 0)
            m_records.back().lengthMs = ms;
        if (m_readingAhead && !m_outputIsFallback)
            next = m_timeline.nextToTake();
    }
    if (!next)
        return;
    QString reason;
    readPluginsWantedBy(next->path); // mostly read already, as the sequence was told
    SongRecord record{SongFile::open(next->path, &reason), *next, {}, 0, 0};
    if (record.file.isOpen() && reader)
        record.facts = reader->read(record.file.fd(), *next);
    if (!record.file.isOpen() || !record.facts.refusal.isEmpty()) {
        // The end comes as such; its own opening then says why it fails.
        Locked locked(m_lock);
        m_timeline.closePlan();
        return;
    }
    hand(std::move(record), Hand::ReadAhead);
}

GstPadProbeReturn GstSongPipeline::onSinkData(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *p = static_cast<GstSongPipeline *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            p->m_awaitFirstBuffer = true;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            gst_event_copy_segment(event, &p->m_segment);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            gint rate = 0;
            if (caps && gst_caps_get_size(caps) > 0
                && gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate))
                p->m_rate = rate;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && p->m_awaitFirstBuffer) {
        p->m_awaitFirstBuffer = false;
        ++p->m_songs;
        const guint64 at = gst_segment_to_running_time(&p->m_segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        GstStructure *s = gst_structure_new(FirstSampleMessage, "running-time", G_TYPE_UINT64, at, nullptr);
        gst_element_post_message(p->m_playbin, gst_message_new_application(GST_OBJECT(p->m_playbin), s));
    }
    return p->m_songs > p->m_silenceAbove ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void GstSongPipeline::onCaptured(GstElement *, GstBuffer *buffer, GstPad *, gpointer self)
{
    auto *p = static_cast<GstSongPipeline *>(self);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    {
        Locked locked(p->m_lock);
        p->m_captured.append(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
    }
    gst_buffer_unmap(buffer, &map);
}

GstPadProbeReturn GstSongPipeline::onGainData(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *p = static_cast<GstSongPipeline *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            // Songs reach the stage in the order they were handed over.
            Gain gain;
            {
                Locked locked(p->m_lock);
                for (const SongRecord &record : p->m_records) {
                    if (record.number != p->m_gainNext)
                        continue;
                    gain = {record.facts.gainDb, record.facts.peak};
                    ++p->m_gainNext;
                    break;
                }
            }
            p->m_gainDue = gain;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
            return withoutGainTags(info);
        }
        return GST_PAD_PROBE_OK;
    }
    if (p->m_gainDue) {
        if (const double preamp = p->m_preampDue.exchange(NoPreampDue); !std::isnan(preamp)) {
            GstElement *volume = gst_pad_get_parent_element(p->m_gainSink);
            g_object_set(volume, "pre-amp", preamp, nullptr);
            gst_object_unref(volume);
        }
        tellGain(p->m_gainSink, p->m_gainDue->gainDb, p->m_gainDue->peak);
        qCDebug(lcEngine) << "a song plays at" << p->m_gainDue->gainDb << "dB, peak" << p->m_gainDue->peak;
        p->m_gainDue.reset();
    }
    return GST_PAD_PROBE_OK;
}
