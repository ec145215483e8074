// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengineprivate.h"
#include "playback/tagreader.h"

// The gain stage: rgvolume in playbin's audio filter, on the thread that
// carries the sound to the sink (see gstengine.cpp's thread model). Each
// song is given, as playbin is given its uri, what its tags say; at its
// first sample the stage is told the one gain it plays at, from its tags,
// the mode, the play order and what was measured of it. rgvolume keeps the
// gains of the last song it was told of, so every song is told all four.
// A song's own gain tags never reach it, so none changes a level midway.

namespace {

// ReplayGain's reference, in its own terms (89 dB SPL): our gains are to it.
constexpr double ReplayGainReferenceDb = 89.0;

const char *const GainTagNames[] = {GST_TAG_TRACK_GAIN, GST_TAG_TRACK_PEAK, GST_TAG_ALBUM_GAIN, GST_TAG_ALBUM_PEAK,
                                     GST_TAG_REFERENCE_LEVEL};

bool isGainTag(const gchar *tag)
{
    for (const char *gain : GainTagNames)
        if (g_strcmp0(tag, gain) == 0)
            return true;
    return false;
}

// The tag event without the song's own gains; none when nothing else is left.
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
    GstTagList *rest = gst_tag_list_copy(list);
    for (const char *gain : GainTagNames)
        gst_tag_list_remove_tag(rest, gain);
    if (gst_tag_list_is_empty(rest)) {
        gst_tag_list_unref(rest);
        return GST_PAD_PROBE_DROP;
    }
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_tag(rest);
    return GST_PAD_PROBE_OK;
}

} // namespace

void GstEngine::setLoudness(const LoudnessSettings &settings)
{
    if (d->playbin) {
        // Its streaming threads read them from now on.
        qCWarning(lcLoudness) << "loudness settings are set before the first song, not while one plays";
        return;
    }
    d->loudness = settings;
    d->loudness.preampDb = qBound(-LoudnessSettings::MaxPreampDb, settings.preampDb, LoudnessSettings::MaxPreampDb);
    const QString file =
        settings.cacheFolder.isEmpty() ? QString() : settings.cacheFolder + QStringLiteral("/loudness");
    d->meter.reset();
    d->loudnessCache = std::make_shared<LoudnessCache>(file);
    // Tagged songs without a peak are measured for it whether or not untagged ones are.
    if (settings.mode != LoudnessMode::Off) {
        d->meter = std::make_unique<LoudnessMeter>(d->loudnessCache, settings.measureUntagged);
        connect(d->meter.get(), &LoudnessMeter::measured, this, &GstEngine::loudnessMeasured);
    }
}

void GstEngine::setShuffled(bool shuffled)
{
    d->shuffled = shuffled;
}

GstElement *GstEngine::Private::makeGainStage()
{
    if (loudness.mode == LoudnessMode::Off)
        return nullptr;
    GstElement *volume = gst_element_factory_make("rgvolume", nullptr);
    if (!volume) {
        qCWarning(lcLoudness) << "GStreamer's rgvolume is missing: songs play at their own level";
        return nullptr;
    }
    // No headroom: a gain is held back where the peak would clip.
    g_object_set(volume, "pre-amp", loudness.preampDb, "headroom", 0.0, "fallback-gain", 0.0, nullptr);
    GstElement *bin = gst_bin_new("gain-stage");
    gst_bin_add(GST_BIN(bin), volume);
    gainSink = gst_element_get_static_pad(volume, "sink");
    GstPad *src = gst_element_get_static_pad(volume, "src");
    GstPad *sinkGhost = gst_ghost_pad_new("sink", gainSink);
    gst_element_add_pad(bin, sinkGhost);
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(src);
    gst_pad_add_probe(sinkGhost, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &Private::onGainData, this, nullptr);
    return bin;
}

GstPadProbeReturn GstEngine::Private::onGainData(GstPad *, GstPadProbeInfo *info, gpointer self)
{
    auto *d = static_cast<Private *>(self);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
            Locked locked(d->lock);
            d->streamGain = {};
            if (!d->gainsAhead.empty()) {
                d->streamGain = std::move(d->gainsAhead.front());
                d->gainsAhead.pop_front();
            }
            d->gainDue = true;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
            return withoutGainTags(info);
        }
        return GST_PAD_PROBE_OK;
    }
    if (d->gainDue) {
        d->gainDue = false;
        d->applyGain();
    }
    return GST_PAD_PROBE_OK;
}

void GstEngine::Private::applyGain()
{
    std::optional<MeasuredGain> measured;
    const bool wanted = streamGain.tags.hasGain() ? streamGain.tags.lacksPeak() : loudness.measureUntagged;
    if (wanted && streamGain.key.isValid() && loudnessCache)
        measured = loudnessCache->find(streamGain.key);
    const GainChoice choice = chooseGain(streamGain.tags, measured, loudness.mode, shuffled);
    GstTagList *list = gst_tag_list_new(GST_TAG_TRACK_GAIN, choice.gainDb, GST_TAG_TRACK_PEAK, choice.peak,
                                        GST_TAG_ALBUM_GAIN, choice.gainDb, GST_TAG_ALBUM_PEAK, choice.peak,
                                        GST_TAG_REFERENCE_LEVEL, ReplayGainReferenceDb, nullptr);
    gst_pad_send_event(gainSink, gst_event_new_tag(list));
    qCDebug(lcLoudness) << streamGain.key.path << "plays at" << choice.gainDb << "dB, peak" << choice.peak
                        << "source" << int(choice.source);
}

GstEngine::Private::SongGain GstEngine::Private::gainOf(const SongFile &song, const QByteArray &path) const
{
    if (loudness.mode == LoudnessMode::Off)
        return {};
    const SongTags tags = TagReader(TagReader::Gains).read(song.fd());
    for (const QString &problem : tags.problems)
        qCWarning(lcLoudness).noquote() << QString::fromLocal8Bit(path) << "- gain tag ignored:" << problem;
    return {fileKey(song.fd(), path), tags.gains};
}

void GstEngine::Private::measureAhead(const SongSequence &songs)
{
    if (!meter)
        return;
    QList<QByteArray> paths;
    for (qsizetype i = 0; i < songs.size() && paths.size() < 2; ++i)
        paths.append(songs.at(i).path);
    // The playing song last: too late for it now, in time for the next.
    if (!file.isEmpty() && !paths.contains(file))
        paths.append(file);
    meter->measure(paths);
}
