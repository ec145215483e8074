// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistarranger.h"

#include "playlist/pathtable.h"
#include "playlist/playlistsession.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

std::vector<int> identity(int n)
{
    // A negative count would turn into an enormous size, hence the floor of 0.
    std::vector<int> order(size_t(qMax(0, n)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

PlaylistHistory::Kind sortKind(SortField field)
{
    switch (field) {
    case SortField::Title: return PlaylistHistory::Kind::SortByTitle;
    case SortField::Artist: return PlaylistHistory::Kind::SortByArtist;
    case SortField::Album: return PlaylistHistory::Kind::SortByAlbum;
    case SortField::TrackNumber: return PlaylistHistory::Kind::SortByTrackNumber;
    case SortField::FileName: return PlaylistHistory::Kind::SortByFileName;
    case SortField::Path: return PlaylistHistory::Kind::SortByPath;
    }
    return PlaylistHistory::Kind::SortByPath;
}

} // namespace

PlaylistArranger::PlaylistArranger(PlaylistSession &session, QObject *parent) : QObject(parent), m_session(session) {}

std::vector<QByteArray> PlaylistArranger::paths() const
{
    // Entries past the table's capacity have no slot to read a path from. They are left out here,
    // and arrange() carries their bytes over unread.
    const int n = qMin(m_session.entryCount(), PathTable::Capacity);
    std::vector<QByteArray> paths;
    paths.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        paths.push_back(m_session.songs().at(i));
    return paths;
}

// order[i] is the present row of the entry that goes to place i, so each value must be a valid
// index into paths(); none is checked. With A, B, C and order 2, 0, 1 the file gets C, A, B, and a
// selected row 0 is selected again at row 1.
bool PlaylistArranger::arrange(PlaylistHistory::Kind kind, const std::vector<int> &order)
{
    const std::vector<QByteArray> list = paths();
    if (list.empty())
        return false;
    const int selected = m_session.selectedRow();
    std::vector<QByteArray> lines;
    lines.reserve(order.size());
    int selectAfter = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        lines.push_back(list[size_t(order[i])]);
        if (order[i] == selected)
            selectAfter = int(i);
    }
    // This search relies on removals keeping their rows ascending. With row 2 selected and order
    // 0, 1, 3, 4, the result is 2, where old row 3 now stands; with order 0, 1 it is the last, 1.
    // An empty order leaves -1.
    if (selected >= 0 && selectAfter < 0) {
        // Its entry went: the first kept one after it, else the last.
        for (size_t i = 0; i < order.size() && selectAfter < 0; ++i)
            if (order[i] > selected)
                selectAfter = int(i);
        if (selectAfter < 0)
            selectAfter = int(order.size()) - 1;
    }
    bool stale = false;
    StoreResult result;
    {
        // The step's scope takes in the write and the reload after it, and ends before any message
        // is emitted.
        PlaylistHistory::Step step(m_session.history(), kind);
        result = m_session.store().rework([&](const QByteArray &current, bool exists, QByteArray &next, bool &keep) {
            // The bytes first: the file is as this program writes it, almost always.
            const qsizetype listEnd = PlaylistStore::linesEnd(current, PathTable::Capacity);
            // The second test splits the file into lines only when the bytes differ, and accepts a
            // file that holds the same entries written in another form.
            const bool same = QByteArrayView(current).first(listEnd) == QByteArrayView(PlaylistStore::joinLines(list))
                              || PlaylistStore::splitLines(current, PathTable::Capacity) == list;
            if (!exists || !same) {
                stale = true;
                return StoreResult{m_session.store().filePath(),
                                   tr("another program changed the playlist since it was read. It is shown as it is "
                                      "now; nothing was changed.")};
            }
            // Only the part up to listEnd is rebuilt; the bytes behind it follow unchanged, so
            // entries beyond the capacity are not lost.
            next = PlaylistStore::joinLines(lines) + current.mid(listEnd);
            keep = true;
            return StoreResult{};
        });
        if (result.ok())
            m_session.reloadSelecting(selectAfter);
    }
    // Only a stale list is read again. After other failures the rows stay as they are and the user
    // just gets the error.
    if (!result.ok()) {
        if (stale)
            m_session.reloadSelecting(-1);
        emit message(result.error());
    }
    return result.ok();
}

void PlaylistArranger::moveSelectedTo(int row)
{
    const int selected = m_session.selectedRow();
    const int n = qMin(m_session.entryCount(), PathTable::Capacity);
    if (selected < 0 || selected >= n)
        return;
    // A target beyond either end stops at the edge. With 5 entries and row 4 selected, one place
    // down asks for 5, becomes 4 and writes nothing.
    row = qBound(0, row, n - 1);
    if (row == selected)
        return;
    std::vector<int> order = identity(n);
    const int moved = order[size_t(selected)];
    order.erase(order.begin() + selected);
    // The entry is already out, so row is its final place: moving A of A, B, C, D to row 2 goes
    // through B, C, D to B, C, A, D.
    order.insert(order.begin() + row, moved);
    arrange(PlaylistHistory::Kind::Move, order);
}

void PlaylistArranger::moveSelectedBy(int places)
{
    const int selected = m_session.selectedRow();
    if (selected >= 0)
        moveSelectedTo(selected + places);
}

void PlaylistArranger::moveSelectedToTop()
{
    moveSelectedTo(0);
}

void PlaylistArranger::moveSelectedToEnd()
{
    // This may lie past the table's capacity; moveSelectedTo() bounds it, and returns early when
    // the list is empty.
    moveSelectedTo(m_session.entryCount() - 1);
}

void PlaylistArranger::moveBefore(int from, int to)
{
    const int n = qMin(m_session.entryCount(), PathTable::Capacity);
    if (from < 0 || from >= n || to < 0 || to > n)
        return;
    // to names a gap counted with the entry still in place, so taking it out from above shifts the
    // gap up by one. From 1 to gap 4 gives row 3; from 1 to gap 2 gives row 1, which is no move.
    const int row = to > from ? to - 1 : to;
    if (row == from)
        return;
    // moveSelectedTo() acts on the selection, so the dragged entry has to be selected first.
    m_session.selectRow(from);
    moveSelectedTo(row);
}

void PlaylistArranger::sort(SortField field, const std::function<SortTags(const QByteArray &path)> &tags)
{
    arrange(sortKind(field), sortedOrder(field, paths(), tags));
}

void PlaylistArranger::reverse()
{
    std::vector<int> order = identity(qMin(m_session.entryCount(), PathTable::Capacity));
    std::reverse(order.begin(), order.end());
    arrange(PlaylistHistory::Kind::Reverse, order);
}

void PlaylistArranger::shuffle()
{
    // Not the run's generator: its draws are the play modes' own.
    std::vector<int> order = identity(qMin(m_session.entryCount(), PathTable::Capacity));
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    arrange(PlaylistHistory::Kind::Shuffle, order);
}

void PlaylistArranger::removeDuplicates()
{
    const std::vector<QByteArray> list = paths();
    QSet<QByteArray> seen;
    seen.reserve(qsizetype(list.size()));
    std::vector<int> order;
    for (size_t i = 0; i < list.size(); ++i) {
        // Paths are compared byte by byte, so two spellings of one file both stay. A, B, A, C
        // gives order 0, 1, 3.
        if (seen.contains(list[i]))
            continue;
        seen.insert(list[i]);
        order.push_back(int(i));
    }
    // Without duplicates there is no write and no history step.
    if (order.size() != list.size())
        arrange(PlaylistHistory::Kind::RemoveDuplicates, order);
}

void PlaylistArranger::removeMissing(const std::vector<bool> &missing)
{
    const int n = qMin(m_session.entryCount(), PathTable::Capacity);
    std::vector<int> order;
    // Flags are matched by row alone, so they must come from the list as it stands now. Rows past
    // the end of missing count as present and are kept.
    for (int i = 0; i < n; ++i)
        if (size_t(i) >= missing.size() || !missing[size_t(i)])
            order.push_back(i);
    if (int(order.size()) != n)
        arrange(PlaylistHistory::Kind::RemoveMissing, order);
}
