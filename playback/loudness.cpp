// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudness.h"

namespace {

// Maps loudness modes to their settings names and back through one table, so that both directions
// agree, and picks the gain and peak for a song from its tags or its measure.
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
    // Spaces around the name and its case do not matter: " Album " gives Album.
    for (const auto &entry : ModeNames)
        if (name.trimmed().compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.mode;
    return std::nullopt;
}

GainChoice chooseGain(const GainTags &tags, const std::optional<MeasuredGain> &measured, LoudnessMode mode,
                      bool shuffled)
{
    const bool album = mode == LoudnessMode::Album || (mode == LoudnessMode::Auto && !shuffled);
    // The album gain also stands in for a missing track gain: in Auto, shuffled, with only an
    // album gain of -6 dB, album is false and -6 dB is still used.
    const bool useAlbum = tags.albumGain && (album || !tags.trackGain);
    // A tag's gain without its peak goes as far as the song's measured peak allows.
    const double measuredPeak = measured ? measured->peak : 1.0;
    if (useAlbum)
        return {*tags.albumGain, tags.albumPeak.value_or(measuredPeak), GainChoice::Source::AlbumTag};
    if (tags.trackGain)
        return {*tags.trackGain, tags.trackPeak.value_or(measuredPeak), GainChoice::Source::TrackTag};
    if (measured)
        return {measured->gainDb, measured->peak, GainChoice::Source::Measured};
    return {};
}
