// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Whether path names an m3u playlist (.m3u or .m3u8, any case).
bool isM3u(const QByteArray &path);

struct M3uEntries
{
    std::vector<QByteArray> songs; // full paths, in order, nested lists spread out
    QString error;                 // why the list cannot be played; empty when it can
};

// The songs an m3u lists: lines starting with '#' are skipped (#EXTM3U,
// #EXTINF), a relative path is taken from the list's folder, a file:// URI
// is decoded to its bytes, a station's URL (http, https, icy, icyx) is a
// stream entry (streamUrl(); one that is no good URL is skipped), and a
// listed m3u on the disk is read in its place. A list
// that lists itself, or forms a loop with another, or lists no song at all,
// is refused.
M3uEntries readM3u(const QByteArray &path);
