// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/resumepoint.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

// What a song's file is like now, as the state file keeps it.
struct FileFacts
{
    bool exists = false;
    qint64 size = -1;
    qint64 mtimeNs = 0;

    // path as it is now (its target, when it is a link).
    static FileFacts of(const QByteArray &path);
};

// What a start does with where the last run was.
struct ResumeAction
{
    enum class Kind {
        Nothing,     // the start is as without resuming
        Select,      // the entry is selected, nothing plays
        Resume,      // the entry is selected and shown at positionMs, paused or playing
        FileGone,    // the entry's file is gone: nothing resumes, and the user is told
    };
    Kind kind = Kind::Nothing;
    int row = -1;
    qint64 positionMs = 0;
    bool play = false;
    bool mayHaveCrashed = false; // Select: the last run may have ended by this song
    QByteArray path; // the entry's, for what the user is told

    bool operator==(const ResumeAction &) const = default;
};

// The rules of a start that resumes, with no window and no engine:
// - Resume off, no point, or no entry for it: nothing.
// - The entry is found by its path first (at its row when it is still
//   there, else its first), by its row second.
// - The entry's file is gone: nothing resumes; the user is told.
// - The last run ended neither by a stop or a quit nor after the song had
//   stood open for a while: it may be the song that ended it, so it is only
//   selected. So is a song that had been stopped.
// - Else the song is resumed at its place, paused or playing as the mode
//   says; at 0:00 when its file's size or time changed, or the place is
//   past its end.
class ResumeRules
{
public:
    using FactsOf = std::function<FileFacts(const QByteArray &path)>;

    static ResumeAction decide(ResumeMode mode, const std::optional<ResumePoint> &point,
                               const std::vector<QByteArray> &entries, const FactsOf &factsOf);
    // The entry the point names in entries; -1 for none.
    static int findRow(const ResumePoint &point, const std::vector<QByteArray> &entries);
};
