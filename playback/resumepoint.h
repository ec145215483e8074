// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackstate.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a start does with where the last run was: nothing, or the song shown
// paused, or playing, at its place.
enum class ResumeMode { Off, Paused, Playing };

// The key's value as the settings file writes it (off, paused, playing),
// and back, in any case and with blanks around it.
QString resumeModeName(ResumeMode mode);
std::optional<ResumeMode> resumeModeFromName(const QString &name);

// Where the player was: the song, its entry and place, and what its file
// was like then, with the marks that tell a clean end from a crash.
struct ResumePoint
{
    QByteArray path;      // the song's entry, as the playlist holds it
    int row = -1;         // its list position then
    qint64 positionMs = 0;
    qint64 durationMs = 0; // 0 while unknown
    Playback::State state = Playback::State::Stopped;
    qint64 fileSize = -1;  // -1: no file was there
    qint64 fileMtimeNs = 0;
    qint64 openedAtMs = 0; // since the epoch, when the song was opened
    bool settled = false;  // it played (or stood) long enough after opening to be no crash of its own
    bool ended = false;    // a stop or a quit was recorded after it

    bool operator==(const ResumePoint &) const = default;

    // The state file's text: a first line of its own, then key=value lines.
    QByteArray toText() const;
    // None when text is not such a file whole; why in problem.
    static std::optional<ResumePoint> fromText(const QByteArray &text, QString *problem);
};
