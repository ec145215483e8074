// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What the media component plays, as its face shows it.
struct PlaybackStatus
{
    // The name last set (a song or an m3u); empty after an empty one, while
    // what played before goes on.
    QByteArray named;
    // What plays or is to play: the song or m3u named, the m3u's song that
    // plays, or the song that followed with no gap.
    QByteArray song;
    // Counts the songs begun, so that the same song begun again is a change.
    quint64 begun = 0;
    // While a song of an m3u plays: which (from 1) of how many, in which list.
    int listEntry = 0;
    int listCount = 0;
    QByteArray list;
    // The song that plays found no sound output and plays silently.
    bool silent = false;
    // A stream fills its buffer (percent; -1 when it does not), or broke
    // and is being tried again.
    int buffering = -1;
    bool reconnecting = false;
    // Why the song (or the list) could not be played, naming failedTitle;
    // empty until it fails.
    QString failure;
    QString failedTitle;

    bool inList() const { return listEntry > 0; }
    bool operator==(const PlaybackStatus &) const = default;
};
