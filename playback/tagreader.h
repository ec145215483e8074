// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a song's own tags say of it. Plain values only, so that it can be
// copied, kept and sent on from wherever it was read.
struct SongTags
{
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    int trackNumber = 0; // 0: none
    int discNumber = 0;  // 0: none
    qint64 lengthMs = -1; // -1: not read, or not known
    QByteArray picture;   // the front cover, else the first picture; empty: none
    QString pictureMimeType;
    GainTags gains;
    // What was left out and why ("REPLAYGAIN_TRACK_GAIN "abc": not a number"),
    // for the caller to log.
    QStringList problems;
};

// What one read of TagReader's may cost; a file that asks for more is read
// as if it ended there, and a picture larger than allowed is left out. A
// run of FLAC metadata blocks, MP4 atoms or Ogg pages ends with the reads.
struct TagReadLimits
{
    qint64 blockBytes = 32 << 20;   // one read of TagLib's (a whole ID3v2 tag is one)
    qint64 totalBytes = 64 << 20;   // all of them together
    qint64 reads = 10000;           // how many
    qint64 pictureBytes = 16 << 20; // as much as the cover cache keeps
    // Frames of one ID3v2 tag; those after are read as the tag's padding.
    // (TagLib holds every frame it parses: 30 MB of empty ones cost 2 GB.)
    qint64 id3Frames = 4096;
};

// Reads the tags of an open file with TagLib, through its descriptor (with
// pread: its offset is left as it is), never by its name, so a file swapped
// meanwhile is never read. The format is told by its content. Keeps no
// state between reads and touches nothing but the file.
//
// Gains come from ReplayGain in ID3v2 TXXX and RVA2 frames (MP3, and WAV and
// AIFF in their ID3 chunk), APEv2, Xiph comments (Ogg Vorbis, FLAC, Ogg
// FLAC, Speex), ASF attributes (WMA) and MP4 freeform atoms; Opus gives
// only R128_TRACK_GAIN and R128_ALBUM_GAIN, as RFC 7845 says.
class TagReader
{
public:
    enum Part { Text = 0x1, Length = 0x2, Picture = 0x4, Gains = 0x8, Everything = 0xf };

    explicit TagReader(int parts = Everything, const TagReadLimits &limits = {});

    // The tags of fd, a regular file; nothing but a problem for anything else.
    SongTags read(int fd) const;

private:
    int m_parts;
    TagReadLimits m_limits;
};

// One ReplayGain tag's value ("-6.20 dB", "0.988"); none when it is not a
// number or a gain is beyond +-51 dB, with the reason in problem.
std::optional<double> parseGain(const QByteArray &text, QString *problem);
std::optional<double> parsePeak(const QByteArray &text, QString *problem);
// Opus's R128 gain (a Q7.8 integer to -23 LUFS), in dB to -18 LUFS.
std::optional<double> parseR128Gain(const QByteArray &text, QString *problem);
