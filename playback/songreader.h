// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/songsequence.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// What a song's record carries of the song itself, found as it is handed to
// playback: the gain it plays at, with the peak that keeps that gain from
// clipping, and what its tags say.
struct SongFacts
{
    double gainDb = 0;
    double peak = 1;
    QMap<QString, QString> tags; // title, artist, album, albumArtist, trackNumber
    QByteArray picture;          // the picture its tags carry; empty when none
    // Why the song must not be played, in words for the user; empty when it
    // may. A refused song is never handed to playback.
    QString refusal;
};

// Tells the engine what each song it takes is. Called on the main thread for
// a song opened and on a streaming thread for one read ahead, so it must be
// safe from any thread, and quick: the song before is near its end.
class SongReader
{
public:
    virtual ~SongReader() = default;
    // song, open as fd.
    virtual SongFacts read(int fd, const UpcomingSong &song) const = 0;
};
