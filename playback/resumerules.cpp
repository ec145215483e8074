// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/resumerules.h"

#include <sys/stat.h>

// Decides what a start does with a saved point, by comparing it with the playlist and the file on
// disk. of() looks at the file, following links; a directory or a failed stat leaves the defaults,
// with exists false. decide() finds the row through findRow(), asks factsOf about the entry there,
// and fills in the action step by step, returning at the first rule that settles it.
FileFacts FileFacts::of(const QByteArray &path)
{
    FileFacts facts;
    struct stat st{};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return facts;
    facts.exists = true;
    facts.size = st.st_size;
    // Widened before multiplying, so that the product is made in 64 bits: 2 s and 5 ns give
    // 2000000005.
    facts.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return facts;
}

// Trying the saved row first keeps the right one of two equal entries: with the path at rows 1 and
// 4 and a saved row of 4, the answer is 4, not 1.
int ResumeRules::findRow(const ResumePoint &point, const std::vector<QByteArray> &entries)
{
    const int n = int(entries.size());
    const bool rowInList = point.row >= 0 && point.row < n;
    if (rowInList && entries[size_t(point.row)] == point.path)
        return point.row;
    for (int i = 0; i < n; ++i)
        if (entries[size_t(i)] == point.path)
            return i;
    // The path is nowhere in the list, so whatever entry now stands at the saved row is taken.
    return rowInList ? point.row : -1;
}

ResumeAction ResumeRules::decide(ResumeMode mode, const std::optional<ResumePoint> &point,
                                 const std::vector<QByteArray> &entries, const FactsOf &factsOf)
{
    ResumeAction action;
    if (mode == ResumeMode::Off || !point)
        return action;
    const int row = findRow(*point, entries);
    if (row < 0)
        return action;
    action.row = row;
    action.path = entries[size_t(row)];
    // Asked for the entry found, which may be another song than the point's when only the row
    // matched; its size and time then normally differ, and it starts at 0.
    const FileFacts facts = factsOf(action.path);
    if (!facts.exists) {
        action.kind = ResumeAction::Kind::FileGone;
        return action;
    }
    const bool mayHaveCrashed = !point->ended && !point->settled;
    if (mayHaveCrashed || point->state == Playback::State::Stopped) {
        action.kind = ResumeAction::Kind::Select;
        action.mayHaveCrashed = mayHaveCrashed;
        return action;
    }
    action.kind = ResumeAction::Kind::Resume;
    action.play = mode == ResumeMode::Playing;
    const bool sameFile = facts.size == point->fileSize && facts.mtimeNs == point->fileMtimeNs;
    // A duration of 0 means unknown, and then no position counts as past the end.
    const bool pastEnd = point->durationMs > 0 && point->positionMs >= point->durationMs;
    action.positionMs = sameFile && !pastEnd ? point->positionMs : 0;
    return action;
}
