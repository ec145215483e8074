// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

// The play order a song is taken in: its gain is the album's in order, the
// track's own when shuffled (loudness.h).
enum class SongOrder { InOrder, Shuffled };

// One song of what follows the playing song, and where it came from.
struct UpcomingSong
{
    QByteArray path;
    int row = -1;       // its playlist row; -1 for an entry of an m3u
    int listEntry = -1; // its place (0-based) in the m3u that plays; -1 for a playlist row
    // The change that named it here, after the songs before it: it stays
    // while this song and every song before it stay the same.
    quint64 serial = 0;
    SongOrder order = SongOrder::InOrder; // the play order it follows in

    // The same file in the same place of what plays, wherever its entry now
    // stands: a list rearranged around it leaves what was read ahead wanted
    // (the controller's own sequence tells its row now).
    bool sameSong(const UpcomingSong &other) const
    {
        return path == other.path && listEntry == other.listEntry && order == other.order;
    }
    // The same song named by the same change: still wanted where it was taken.
    bool operator==(const UpcomingSong &other) const { return serial == other.serial && sameSong(other); }
};
Q_DECLARE_METATYPE(UpcomingSong)

// What ends would start after the playing song, in order, given whole at
// each change. A song read ahead is still wanted exactly when the sequence
// still names it, with its serial, at the place it was taken from.
using SongSequence = QList<UpcomingSong>;

// A new serial for the run; every change of a sequence takes one.
quint64 nextSequenceSerial();

// fresh, with serials: the songs that open it as they opened old (the same
// songs in the same order) keep theirs; from the first that differs on,
// every song takes one new serial.
SongSequence revisedSequence(const SongSequence &old, SongSequence fresh);

// Its paths, in order.
QList<QByteArray> sequencePaths(const SongSequence &songs);
