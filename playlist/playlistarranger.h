// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlisthistory.h"
#include "playlist/playlistsort.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

class PlaylistSession;
struct StoreResult;

// The commands that change the order of the list, or take entries out of
// it that should not be there: move, sort, reverse, shuffle, remove
// duplicates and missing files. Each writes the list's lines in their new
// order in one change of songs.ini, the lines past the table's places
// after them as they were, then reloads the list with the selected entry
// still selected where it went. What plays is not touched. A file that
// another program changed since it was read is left alone: the list is
// read again and the user told.
class PlaylistArranger : public QObject
{
    Q_OBJECT
public:
    explicit PlaylistArranger(PlaylistSession &session, QObject *parent = nullptr);

    // The selected entry by one place up (-1) or down (+1), or to the top
    // or the end.
    void moveSelectedBy(int places);
    void moveSelectedToTop();
    void moveSelectedToEnd();
    // The entry at from to the place before the entry at to (the end when
    // to is the entry count): where a drop between rows puts it.
    void moveBefore(int from, int to);
    void sort(SortField field, const std::function<SortTags(const QByteArray &path)> &tags);
    void reverse();
    void shuffle();
    // Of equal paths the first stays.
    void removeDuplicates();
    // missing[row]: the entry's file is gone for sure.
    void removeMissing(const std::vector<bool> &missing);

    // The list's paths, row by row.
    std::vector<QByteArray> paths() const;

    // Writes the rows of the list in order (a row left out is removed) as
    // a step of kind; false when nothing was written.
    bool arrange(PlaylistHistory::Kind kind, const std::vector<int> &order);

signals:
    void message(const QString &text);

private:
    void moveSelectedTo(int row);

    PlaylistSession &m_session;
};
