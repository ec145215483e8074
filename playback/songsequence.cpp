// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songsequence.h"

#include <atomic>

// Numbers the changes of a play sequence, so that a song read ahead can be told from the same song
// named again by a later change.
quint64 nextSequenceSerial()
{
    // The first serial given is 1, which leaves 0 for songs not numbered yet.
    static std::atomic<quint64> serial{0};
    return ++serial;
}

SongSequence revisedSequence(const SongSequence &old, SongSequence fresh)
{
    qsizetype kept = 0;
    while (kept < fresh.size() && kept < old.size() && fresh[kept].sameSong(old[kept])) {
        fresh[kept].serial = old[kept].serial;
        ++kept;
    }
    // Old A, B, C revised to A, B, D renumbers only D; revised to A, B it uses up no serial.
    if (kept < fresh.size()) {
        const quint64 serial = nextSequenceSerial();
        for (qsizetype i = kept; i < fresh.size(); ++i)
            fresh[i].serial = serial;
    }
    return fresh;
}

QList<QByteArray> sequencePaths(const SongSequence &songs)
{
    QList<QByteArray> paths;
    paths.reserve(songs.size());
    for (const UpcomingSong &song : songs)
        paths << song.path;
    return paths;
}
