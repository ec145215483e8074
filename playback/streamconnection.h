// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/streamretryschedule.h"

#include <QByteArray>
#include <QString>

// The stream the engine plays, on the main thread: where it is connected,
// what its server said last, what it named itself, and its way back after
// a break.
struct StreamConnection
{
    explicit StreamConnection(const PlaybackClock &clock) : retries(clock) {}

    // A new opening of entry (the list's address).
    void open(const QByteArray &entry)
    {
        active = true;
        this->entry = url = entry;
        redirects = 0;
        played = reconnecting = false;
        buffering = -1;
        elapsedBeforeMs = 0;
        station.clear();
        title.clear();
        retries.end();
        forgetAnswer();
    }
    void forgetAnswer()
    {
        filled = false;
        httpStatus = 0;
        location.clear();
        certificateRefused = false;
    }

    bool active = false;    // what is named is a stream
    QByteArray entry;       // as the list names it
    QByteArray url;         // connected to now: entry, or where it redirected
    int redirects = 0;      // followed since the entry was asked
    bool played = false;    // heard since it was opened: a break is come back from
    bool reconnecting = false;
    int buffering = -1;     // percent while filling, -1 when not
    bool filled = false;    // this connection's buffer was full once
    qint64 elapsedBeforeMs = 0; // played before the last break or pause
    int httpStatus = 0;     // its server's last answer
    QByteArray location;    // and the Location that came with it
    bool certificateRefused = false;
    QString station;        // icy-name
    QString title;          // StreamTitle
    StreamRetrySchedule retries;
};
