// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstatus.h"

#include <QList>
#include <QObject>
#include <QStringList>

// What a player's status said as it changed: each song of a list begun,
// and each failure told.
template<typename Player>
class StatusLog : public QObject
{
public:
    struct Entry
    {
        QByteArray song;
        int number = 0;
        int count = 0;
        QByteArray list;
    };

    explicit StatusLog(Player &player)
    {
        connect(&player, &Player::statusChanged, this, [this, &player] {
            const PlaybackStatus now = player.status();
            if (now.begun != m_last.begun && now.inList())
                entries.append({now.song, now.listEntry, now.listCount, now.list});
            if (!now.failure.isEmpty() && (now.failure != m_last.failure || now.failedTitle != m_last.failedTitle))
                failures << now.failure;
            m_last = now;
        });
    }

    QList<Entry> entries;
    QStringList failures;

private:
    PlaybackStatus m_last;
};
