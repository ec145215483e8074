// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudness.h"

namespace {

const struct
{
    LoudnessMode mode;
    const char *name;
} ModeNames[] = {{LoudnessMode::Auto, "auto"},
                 {LoudnessMode::Track, "track"},
                 {LoudnessMode::Album, "album"},
                 {LoudnessMode::Off, "off"}};

} // namespace

QString loudnessModeName(LoudnessMode mode)
{
    for (const auto &entry : ModeNames)
        if (entry.mode == mode)
            return QLatin1String(entry.name);
    return {};
}

std::optional<LoudnessMode> loudnessModeFromName(const QString &name)
{
    for (const auto &entry : ModeNames)
        if (name.trimmed().compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.mode;
    return std::nullopt;
}

GainChoice chooseGain(const GainTags &tags, const std::optional<MeasuredGain> &measured, LoudnessMode mode,
                      bool shuffled)
{
    const bool album = mode == LoudnessMode::Album || (mode == LoudnessMode::Auto && !shuffled);
    const bool useAlbum = tags.albumGain && (album || !tags.trackGain);
    if (useAlbum)
        return {*tags.albumGain, tags.albumPeak.value_or(1.0), GainChoice::Source::AlbumTag};
    if (tags.trackGain)
        return {*tags.trackGain, tags.trackPeak.value_or(1.0), GainChoice::Source::TrackTag};
    if (measured)
        return {measured->gainDb, measured->peak, GainChoice::Source::Measured};
    return {};
}
