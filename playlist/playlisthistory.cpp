// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlisthistory.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace {

// A middle this large is kept compressed: a sort of 10001 entries is
// mostly the same folders again and again.
constexpr qsizetype PackFrom = 4096;
constexpr quint64 HashSeeds[2] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full};

// Hashes the same bytes once per seed. A step keeps these two numbers in place of the whole file,
// and apply() wants both to match before it writes.
void hashOf(const QByteArray &data, quint64 (&hash)[2])
{
    for (int i = 0; i < 2; ++i)
        hash[i] = quint64(qHashBits(data.constData(), size_t(data.size()), size_t(HashSeeds[i])));
}

// How many bytes a and b start with alike: whole blocks by memcmp first.
qsizetype commonStart(const QByteArray &a, const QByteArray &b)
{
    constexpr qsizetype Block = 4096;
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype at = 0;
    // For 10000 equal bytes, two blocks bring at to 8192 and the loop below walks the other 1808.
    // A block that differs is left to that loop, which finds the exact byte.
    while (at + Block <= shorter && std::memcmp(a.constData() + at, b.constData() + at, Block) == 0)
        at += Block;
    while (at < shorter && a.at(at) == b.at(at))
        ++at;
    return at;
}

// How many bytes a and b end with alike, at most limit.
qsizetype commonEnd(const QByteArray &a, const QByteArray &b, qsizetype limit)
{
    constexpr qsizetype Block = 4096;
    const char *endA = a.constData() + a.size();
    const char *endB = b.constData() + b.size();
    qsizetype n = 0;
    // limit must not exceed either size, as it is all that keeps both pointers from running past
    // the start of the data.
    while (n + Block <= limit && std::memcmp(endA - n - Block, endB - n - Block, Block) == 0)
        n += Block;
    while (n < limit && endA[-n - 1] == endB[-n - 1])
        ++n;
    return n;
}

} // namespace

PlaylistHistory::PlaylistHistory(std::function<int()> selection, QObject *parent)
    : QObject(parent), m_selection(std::move(selection))
{
}

PlaylistHistory::~PlaylistHistory() = default;

PlaylistHistory::Step::Step(PlaylistHistory &history, Kind kind) : m_history(history)
{
    m_history.begin(kind);
}

PlaylistHistory::Step::~Step()
{
    m_history.end();
}

qint64 PlaylistHistory::Kept::bytes() const
{
    // Counts the middles as stored, compressed or not, so adding a step to m_bytes and taking it
    // off later use the same figure.
    return qint64(sizeof(Kept)) + before.middle.size() + after.middle.size();
}

void PlaylistHistory::begin(Kind kind)
{
    // Only the outermost Step sets the kind and the row selected before; inner ones just raise the
    // depth, so their writes fall into the outer step.
    if (m_depth++ > 0)
        return;
    m_kind = kind;
    m_changed = false;
    m_open = {};
    m_selectedBefore = m_selection ? m_selection() : -1;
}

void PlaylistHistory::record(const PlaylistFileChange &change)
{
    // The writes of undo and redo come through here too; m_applying keeps them from being recorded
    // as new steps, which would drop what can be redone.
    if (m_depth == 0 || m_applying)
        return;
    // The first write gives the before side and each later one replaces the after side: A to B,
    // then B to C, is kept as A to C.
    if (!m_changed) {
        m_open.existedBefore = change.existedBefore;
        m_open.before = change.before;
    }
    m_open.existsAfter = change.existsAfter;
    m_open.after = change.after;
    m_changed = true;
}

void PlaylistHistory::end()
{
    // The step is closed when the outermost Step goes, and only if something was written.
    if (--m_depth > 0 || !m_changed)
        return;
    m_changed = false;
    const PlaylistFileChange change = std::move(m_open);
    m_open = {};
    // Writes that cancel out leave no step, and what could be redone stays.
    if (change.existedBefore == change.existsAfter && change.before == change.after)
        return;
    Kept step;
    step.kind = m_kind;
    step.selectedBefore = m_selectedBefore;
    // Read as the Step ends, so a command has to make its new selection while its Step still
    // lives, or redo will bring back the older row.
    step.selectedAfter = m_selection ? m_selection() : -1;
    const QByteArray &a = change.before;
    const QByteArray &b = change.after;
    const qsizetype prefix = commonStart(a, b);
    // The start already matched is taken off the limit so that the two ends cannot overlap.
    // Deleting one of two equal lines, "b\nb\n" to "b\n", has prefix 2 and so suffix 0: the
    // middles are "b\n" and nothing. Without it the suffix would be 2 and the after middle -2
    // bytes long.
    const qsizetype suffix = commonEnd(a, b, std::min(a.size(), b.size()) - prefix);
    step.prefix = prefix;
    step.suffix = suffix;
    const auto side = [&](bool exists, const QByteArray &data) {
        Side s;
        s.exists = exists;
        s.size = data.size();
        // Size and hash are of the whole file, not of the middle, so that a change in the parts
        // left alone is noticed as well.
        hashOf(data, s.hash);
        s.middle = data.mid(prefix, data.size() - prefix - suffix);
        if (s.middle.size() >= PackFrom) {
            s.middle = qCompress(s.middle, 1);
            s.packed = true;
        }
        return s;
    };
    step.before = side(change.existedBefore, a);
    step.after = side(change.existsAfter, b);
    keep(std::move(step));
}

void PlaylistHistory::keep(Kept step)
{
    // A new change ends what could be redone.
    while (int(m_steps.size()) > m_done) {
        m_bytes -= m_steps.back().bytes();
        m_steps.pop_back();
    }
    m_bytes += step.bytes();
    m_steps.push_back(std::move(step));
    m_done = int(m_steps.size());
    // The oldest steps go first, and m_done moves down with them because it is an index into
    // m_steps: a 501st step leaves 500, with m_done at 500. Past MaxBytes, trimming stops at
    // MinSteps, so the step just added stays however large it is.
    while (int(m_steps.size()) > MaxSteps || (m_bytes > MaxBytes && int(m_steps.size()) > MinSteps)) {
        m_bytes -= m_steps.front().bytes();
        m_steps.pop_front();
        --m_done;
    }
    emit changed();
}

QString PlaylistHistory::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Open: return tr("Open");
    case Kind::AddFolder: return tr("Add Folder");
    case Kind::Delete: return tr("Delete");
    case Kind::ClearList: return tr("Clear List");
    case Kind::Drop: return tr("Drop");
    case Kind::AddSongs: return tr("Add Songs");
    case Kind::Move: return tr("Move");
    case Kind::SortByTitle: return tr("Sort by Title");
    case Kind::SortByArtist: return tr("Sort by Artist");
    case Kind::SortByAlbum: return tr("Sort by Album");
    case Kind::SortByTrackNumber: return tr("Sort by Track Number");
    case Kind::SortByFileName: return tr("Sort by File Name");
    case Kind::SortByPath: return tr("Sort by Path");
    case Kind::Reverse: return tr("Reverse Order");
    case Kind::Shuffle: return tr("Shuffle List");
    case Kind::RemoveDuplicates: return tr("Remove Duplicates");
    case Kind::RemoveMissing: return tr("Remove Missing Files");
    }
    return QString();
}

QString PlaylistHistory::undoText() const
{
    // m_done parts the steps: the one before it is undone next, the one at it redone next. With
    // three steps and m_done 2, undo takes index 1 and redo index 2.
    return canUndo() ? tr("Undo %1").arg(kindName(m_steps[size_t(m_done - 1)].kind)) : tr("Undo");
}

QString PlaylistHistory::redoText() const
{
    return canRedo() ? tr("Redo %1").arg(kindName(m_steps[size_t(m_done)].kind)) : tr("Redo");
}

StoreResult PlaylistHistory::apply(PlaylistStore &store, const Kept &step, bool back)
{
    // Undo and redo are the same work with the sides swapped: the file must match from and is
    // turned into to.
    const Side &from = back ? step.after : step.before;
    const Side &to = back ? step.before : step.after;
    // The text depends on m_done, so it is taken before undo() or redo() moves it.
    const QString what = back ? undoText() : redoText();
    m_applying = true;
    const StoreResult result = store.rework([&](const QByteArray &current, bool exists, QByteArray &next, bool &keep) {
        quint64 hash[2];
        hashOf(current, hash);
        // Existence counts on its own, since a missing file and an empty one have the same size
        // and hashes.
        if (exists != from.exists || current.size() != from.size || hash[0] != from.hash[0] || hash[1] != from.hash[1])
            return StoreResult{store.filePath(),
                               tr("another program changed the playlist since, so \"%1\" would undo its change too. "
                                  "Nothing was changed.")
                                   .arg(what)};
        const QByteArray middle = to.packed ? qUncompress(to.middle) : to.middle;
        // The unchanged ends come from the file itself, as the step holds only their lengths; the
        // check above makes those lengths fit. Undoing the deletion of "b\n" from "a\nb\nc\n"
        // joins "a\n", "b\n" and "c\n".
        next = current.left(step.prefix) + middle + current.right(step.suffix);
        // A side on which the file did not exist is passed on as keep false, apart from its empty
        // bytes.
        keep = to.exists;
        return StoreResult{};
    });
    m_applying = false;
    return result;
}

StoreResult PlaylistHistory::undo(PlaylistStore &store, int *select)
{
    if (!canUndo())
        return {};
    // The reference stays good through apply(), because no step is added or dropped while
    // m_applying is set.
    const Kept &step = m_steps[size_t(m_done - 1)];
    const StoreResult result = apply(store, step, true);
    // On failure neither m_done nor select is touched, so the same step can be tried again. With
    // nothing to undo, select is left alone as well.
    if (result.ok()) {
        if (select)
            *select = step.selectedBefore;
        --m_done;
        emit changed();
    }
    return result;
}

StoreResult PlaylistHistory::redo(PlaylistStore &store, int *select)
{
    if (!canRedo())
        return {};
    const Kept &step = m_steps[size_t(m_done)];
    const StoreResult result = apply(store, step, false);
    if (result.ok()) {
        // Redo brings back the row selected when the command ended, where undo brings back the one
        // from before it began.
        if (select)
            *select = step.selectedAfter;
        ++m_done;
        emit changed();
    }
    return result;
}
