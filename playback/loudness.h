// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// A song's ReplayGain, as its own tags give it: gains in dB to the
// ReplayGain 2.0 reference (-18 LUFS), peaks as a fraction of full scale.
struct GainTags
{
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;

    bool hasGain() const { return trackGain || albumGain; }
    // A gain is there whose peak is not: how far it may raise the song is unknown.
    bool lacksPeak() const { return (trackGain && !trackPeak) || (albumGain && !albumPeak); }
    bool operator==(const GainTags &) const = default;
};

// Which ReplayGain a song plays at. Auto: the album's when songs play in
// order, each track's own in Random Play and Intro Play.
enum class LoudnessMode { Auto, Track, Album, Off };

// The mode's name in the settings file, and back (none for an unknown name).
QString loudnessModeName(LoudnessMode mode);
std::optional<LoudnessMode> loudnessModeFromName(const QString &name);

struct LoudnessSettings
{
    LoudnessMode mode = LoudnessMode::Auto;
    double preampDb = 0;        // added to every gain
    bool measureUntagged = true; // songs with no gain tag are measured ahead, and play at that
    // Where measured gains and embedded covers are kept; none: kept for the run only.
    QString cacheFolder;

    static constexpr double MaxPreampDb = 15;
    static LoudnessSettings off()
    {
        LoudnessSettings settings;
        settings.mode = LoudnessMode::Off;
        return settings;
    }
};

// A song's loudness as measured here (EBU R128, to -18 LUFS).
struct MeasuredGain
{
    double gainDb = 0;
    double peak = 1;
};

// What the volume stage is given for one song: a gain and the peak that
// keeps it from clipping. The preamp is added there.
struct GainChoice
{
    enum class Source { TrackTag, AlbumTag, Measured, Fallback };
    double gainDb = 0;
    double peak = 1; // 1 where unknown: a gain above 0 dB is then held at 0
    Source source = Source::Fallback;
};

// The gain a song plays at: its tags by the mode (a song with only one of
// the two gains uses that one), else what was measured, else 0 dB. A tag's
// gain that has no peak takes the measured peak; with none measured, 1.
GainChoice chooseGain(const GainTags &tags, const std::optional<MeasuredGain> &measured, LoudnessMode mode,
                      bool shuffled);
