// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/songfile.h"
#include "playback/songreader.h"
#include "playback/songsequence.h"

// One song handed to playback: the open file that playbin reads by its uri
// (the two live and die together), or a stream's address with no file, the
// entry it was taken for, what it is, and its length once its decoder knows
// it. Move only.
struct SongRecord
{
    SongFile file;
    UpcomingSong song;
    SongFacts facts;
    qint64 lengthMs = 0; // 0 while unknown
    quint64 number = 0;  // counts the songs handed to the pipeline, from 1
    QByteArray url;      // a stream's: what playbin reads, no file is open

    QByteArray uri() const { return url.isEmpty() ? file.uri() : url; }
};
