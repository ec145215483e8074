// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songjob.h"

#include "playback/gststartup.h"
#include "playback/loudnessmeasure.h"
#include "playback/songcheck.h"

#include <malloc.h>
#include <unistd.h>

// Carries out one request on a song's open descriptor and packs the result into bytes, a
// SongOutcome first and then the tags or the gain. Checks and measures start GStreamer and open
// the descriptor by uri; if a plugin was missing, they load the later plugins and try one more
// time.
QByteArray uriOfDescriptor(int fd)
{
    // As SongFile's: through /proc a demuxer can read where it likes.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    const QByteArray number = QByteArray::number(fd);
    return procFds ? "file:///proc/self/fd/" + number : "fd://" + number;
}

QByteArray answerSongRequest(SongRequest kind, int fd, const SongJobLimits &limits)
{
    QByteArray reply(1, char(SongOutcome::Done));
    switch (kind) {
    case SongRequest::Hello:
        // The one reply without a SongOutcome: its single byte is the version.
        return QByteArray(1, char(SongWorkerVersion));
    case SongRequest::Tags:
        // Needs no GStreamer, so tags can be answered even where it fails to start.
        return reply + encodeTags(TagReader(TagReader::Everything, limits.tags).read(fd));
    case SongRequest::Check: {
        if (!startGStreamer())
            return QByteArray(1, char(SongOutcome::Refused));
        bool missingPlugin = false;
        SongOutcome outcome = checkSong(uriOfDescriptor(fd), limits.checkBytes, limits.checkReads, &missingPlugin);
        // Its decoder may be among the plugins left out of the start.
        if (outcome == SongOutcome::Refused && missingPlugin && loadLaterPlugins())
            outcome = checkSong(uriOfDescriptor(fd), limits.checkBytes, limits.checkReads);
        return QByteArray(1, char(outcome));
    }
    case SongRequest::Measure: {
        if (!startGStreamer())
            return QByteArray(1, char(SongOutcome::Refused));
        // Stays false for the whole call, so a measure is not broken off from here; its time is
        // bounded by SongWorker.
        const std::atomic<bool> never{false};
        bool missingPlugin = false;
        std::optional<MeasuredGain> gain = measureLoudness(uriOfDescriptor(fd), never, &missingPlugin);
        if (!gain && missingPlugin && loadLaterPlugins())
            gain = measureLoudness(uriOfDescriptor(fd), never);
        // What the decode used goes back to the system between songs.
        malloc_trim(0);
        // Without a gain the reply is the outcome byte alone, with nothing after it to decode.
        return gain ? reply + encodeGain(*gain) : QByteArray(1, char(SongOutcome::Refused));
    }
    }
    // Reached only by a kind that matches no enumerator, such as one cast from an unknown byte.
    return QByteArray(1, char(SongOutcome::Refused));
}
