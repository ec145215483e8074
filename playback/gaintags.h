// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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
    bool operator==(const GainTags &) const = default;
};

// What a tag may read from: length bytes at offset (fewer at the end).
struct TagSource
{
    qint64 size = 0;
    std::function<QByteArray(qint64 offset, qint64 length)> read;
};

// The gain tags of a file: ID3v2 TXXX frames and APEv2 items (MP3 and any
// file that carries them), Vorbis comments (Ogg Vorbis, FLAC, Ogg FLAC) and
// Opus's R128_TRACK_GAIN and R128_ALBUM_GAIN. A value that is not a number,
// or a gain beyond +-51 dB, is left out and said in problems.
GainTags readGainTags(const TagSource &source, QStringList *problems);
// The same, read from an open file.
GainTags readGainTags(int fd, QStringList *problems);

// One tag's value ("-6.20 dB", "0.988"); none when it is not a number or a
// gain is out of range, with the reason in problem.
std::optional<double> parseGain(const QByteArray &text, QString *problem);
std::optional<double> parsePeak(const QByteArray &text, QString *problem);
// Opus's R128 gain (a Q7.8 integer to -23 LUFS), in dB to -18 LUFS.
std::optional<double> parseR128Gain(const QByteArray &text, QString *problem);
