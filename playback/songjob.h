// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/songworkerprotocol.h"
#include "playback/tagreader.h"

#include <QByteArray>

// What one request of the song worker may cost it; the time each may take
// is the player's to bound (SongWorker kills a worker that takes longer).
struct SongJobLimits
{
    TagReadLimits tags;                // Tags: TagLib's reads
    qint64 checkBytes = 48 << 20;      // Check: read before the first sample (a 16 MB cover, and a long tag)
    qint64 checkReads = 100000;        // and the reads of it
};

// The song worker's answer to one request about the song open as fd: the
// reply's body (a SongOutcome, then what the request asked for). What the
// worker's main runs for each request; the fuzz target calls it as well.
QByteArray answerSongRequest(SongRequest kind, int fd, const SongJobLimits &limits = {});

// What GStreamer opens the open file fd as, in this process.
QByteArray uriOfDescriptor(int fd);
