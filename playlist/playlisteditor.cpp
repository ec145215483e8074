// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlisteditor.h"

#include "playlist/folderscan.h"
#include "playlist/foreignlist.h"
#include "playlist/opendialog.h"
#include "playlist/pathtable.h"
#include "playlist/playliststore.h"
#include "playlist/playlistsession.h"
#include "playlist/rawpath.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>

#include <sys/stat.h>

namespace {

// Of the paths that cannot be added, how many are named in the message.
constexpr qsizetype MaxProblemsTold = 8;

} // namespace

PlaylistEditor::PlaylistEditor(PlaylistSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_dialog(std::make_unique<FileOpenDialog>())
{
}

void PlaylistEditor::reloadAndReport(bool clearFirst, const QString &failure)
{
    // A songs.ini that cannot be read fails the change and the reload alike:
    // one box, the reload's, tells of it.
    const StoreResult reloaded = m_session.reload(clearFirst);
    if (!failure.isEmpty() && reloaded.ok())
        emit message(failure);
}

PlaylistEditor::~PlaylistEditor() = default;

void PlaylistEditor::setDialog(std::unique_ptr<OpenDialog> dialog)
{
    m_dialog = std::move(dialog);
}

void PlaylistEditor::open()
{
    // The dialog gives text; the playlist keeps the file system's own bytes.
    const QByteArray chosen = fileSystemPath(m_dialog->showOpen(m_dialogParent, OpenFilter));
    if (chosen.isEmpty()) {
        emit songOpened(chosen);
        return;
    }
    // Added first: a song that cannot be added leaves what plays alone.
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::Open);
    const StoreResult added = m_session.store().append(chosen);
    reloadAndReport(true, added.ok() ? QString() : tr("The song was not added to the playlist. %1").arg(added.error()));
    if (added.ok())
        emit songOpened(chosen);
}

StreamUrl PlaylistEditor::openLocation(const QString &text)
{
    const StreamUrl stream = streamUrl(text);
    if (!stream.ok())
        return stream;
    // As Open adds a song: added first, then played.
    const StoreResult added = m_session.store().append(stream.path);
    reloadAndReport(true, added.ok() ? QString() : tr("The station was not added to the playlist. %1").arg(added.error()));
    if (added.ok())
        emit songOpened(stream.path);
    return stream;
}

void PlaylistEditor::deleteSelected()
{
    const int selected = m_session.selectedRow();
    if (selected < 0 || selected >= m_session.entryCount() || !PathTable::hasSlot(selected))
        return;
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::Delete);
    const StoreResult removed = m_session.store().remove(selected, m_session.songs().at(selected));
    reloadAndReport(true, removed.ok() ? QString() : tr("The entry was not deleted. %1").arg(removed.error()));
    if (!removed.ok())
        return;
    const int m = m_session.entryCount();
    m_session.selectRow(selected + 1 < m ? selected + 1 : m - 1);
}

void PlaylistEditor::clearPlaylist()
{
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::ClearList);
    const StoreResult cleared = m_session.store().clear();
    reloadAndReport(true, cleared.ok() ? QString() : tr("The playlist was not cleared. %1").arg(cleared.error()));
}

int PlaylistEditor::addPaths(const std::vector<QByteArray> &paths)
{
    for (int row : addPathsAt(paths))
        if (row >= 0)
            return row;
    return -1;
}

// Paths from outside on their way into the playlist: each file waits in a
// batch that goes in with one change of songs.ini, before the next folder
// and at the end, so the list keeps their order.
struct PlaylistEditor::Adding
{
    explicit Adding(size_t count) : before(count, -1) {}
    std::vector<int> before; // entries added ahead of each path that added any
    QStringList problems;
    int added = 0;
    // The lines waiting, each with the place of the path it came from (a
    // .pls or .xspf gives many).
    std::vector<std::pair<size_t, QByteArray>> batch;

    void flush(PlaylistStore &store)
    {
        if (batch.empty())
            return;
        std::vector<QByteArray> lines;
        lines.reserve(batch.size());
        for (const auto &waiting : batch)
            lines.push_back(waiting.second);
        const StoreResult appended = store.append(lines);
        for (const auto &[i, line] : batch) {
            if (!appended.ok()) {
                problems << tr("The song was not added to the playlist. %1").arg(appended.error());
                continue;
            }
            if (before[i] < 0)
                before[i] = added;
            ++added;
        }
        batch.clear();
    }
};

void PlaylistEditor::addStream(size_t i, const QByteArray &text, Adding &adding)
{
    const StreamUrl stream = streamUrl(text);
    if (!stream.ok()) {
        adding.problems << stream.error;
        return;
    }
    adding.batch.emplace_back(i, stream.path);
}

void PlaylistEditor::addForeignList(size_t i, const QByteArray &path, Adding &adding)
{
    const ForeignList list = readForeignList(path);
    if (!list.error.isEmpty()) {
        adding.problems << list.error;
        return;
    }
    for (const QByteArray &entry : list.entries) {
        if (hasStreamScheme(entry)) {
            addStream(i, entry, adding);
            continue;
        }
        // A list's own songs only: no folder, no list in the list, nothing
        // that would hang as a song.
        struct stat st;
        if (::stat(entry.constData(), &st) != 0)
            adding.problems << tr("%1 was not found, so it was not added.").arg(shownPath(entry));
        else if (!S_ISREG(st.st_mode) || isForeignList(entry))
            adding.problems << tr("%1 is not a song file, so it was not added.").arg(shownPath(entry));
        else if (PlaylistStore::hasLineBreak(entry))
            adding.problems
                << tr("The song was not added to the playlist. %1").arg(PlaylistStore::lineBreakRefusal().error());
        else
            adding.batch.emplace_back(i, entry);
    }
    for (const QString &entry : list.refused)
        adding.problems << tr("%1 in %2 is neither a song file nor a station, so it was not added.")
                               .arg(entry, shownPath(path));
    if (list.cut)
        adding.problems << tr("%1 lists more than the playlist can hold; the rest was not added.")
                               .arg(shownPath(path));
}

void PlaylistEditor::addPath(size_t i, const std::vector<QByteArray> &paths, Adding &adding)
{
    const QByteArray &path = paths[i];
    if (hasStreamScheme(path)) {
        addStream(i, path, adding);
        return;
    }
    struct stat st;
    if (path.size() >= PATH_MAX || ::stat(path.constData(), &st) != 0) {
        adding.problems << (path.size() >= PATH_MAX || errno == ENAMETOOLONG
                                ? tr("%1: the name is too long for a file, so it was not added.").arg(shownPath(path))
                                : tr("%1 was not found, so it was not added.").arg(shownPath(path)));
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        adding.flush(m_session.store());
        const int addedAhead = adding.added;
        const FolderScan scan = addFolderSongs(m_session.store(), path);
        adding.added += scan.added;
        if (scan.added > 0)
            adding.before[i] = addedAhead;
        if (!scan.error.isEmpty())
            adding.problems << scan.error;
        else if (scan.skipped > 0)
            adding.problems << tr("%1: %n song file(s) were not added: their names hold a line break.", nullptr,
                                  scan.skipped)
                                   .arg(shownPath(path));
        return;
    }
    // A pipe, a device or a socket would hang or never end as a song.
    if (!S_ISREG(st.st_mode)) {
        adding.problems << tr("%1 is not a song file, so it was not added.").arg(shownPath(path));
        return;
    }
    if (PlaylistStore::hasLineBreak(path)) {
        adding.problems << tr("The song was not added to the playlist. %1").arg(PlaylistStore::lineBreakRefusal().error());
        return;
    }
    if (isForeignList(path)) {
        addForeignList(i, path, adding);
        return;
    }
    adding.batch.emplace_back(i, path);
}

std::vector<int> PlaylistEditor::addPathsAt(const std::vector<QByteArray> &paths)
{
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::AddSongs);
    Adding adding(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        addPath(i, paths, adding);
    adding.flush(m_session.store());
    // However many failed, the message stays readable.
    QStringList problems = adding.problems;
    const qsizetype untold = problems.size() - MaxProblemsTold;
    if (untold > 0) {
        problems = problems.mid(0, MaxProblemsTold);
        problems << tr("(and %n more that could not be added)", nullptr, int(untold));
    }
    reloadAndReport(true, problems.join(QLatin1Char('\n')));
    // What was added is the end of the list, whatever the file held before.
    const int first = m_session.entryCount() - adding.added;
    std::vector<int> rows(paths.size(), -1);
    for (size_t i = 0; i < paths.size() && first >= 0; ++i)
        if (adding.before[i] >= 0)
            rows[i] = first + adding.before[i];
    return rows;
}

void PlaylistEditor::addFolder(const QByteArray &folder)
{
    m_lastFolder = folder;
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::AddFolder);
    const FolderScan scan = addFolderSongs(m_session.store(), folder);
    QString failure = scan.error;
    if (failure.isEmpty() && scan.skipped > 0)
        failure = (scan.skipped == 1
                         ? tr("1 song file in the folder was not added: its name holds a line break, which the "
                              "playlist cannot keep.")
                         : tr("%n song files in the folder were not added: their names hold a line break, which the "
                              "playlist cannot keep.",
                              nullptr, scan.skipped));
    reloadAndReport(scan.clearList, failure);
}

void PlaylistEditor::undo()
{
    stepThroughHistory(true);
}

void PlaylistEditor::redo()
{
    stepThroughHistory(false);
}

void PlaylistEditor::stepThroughHistory(bool back)
{
    PlaylistHistory &history = m_session.history();
    if (back ? !history.canUndo() : !history.canRedo())
        return;
    int select = -1;
    const StoreResult result = back ? history.undo(m_session.store(), &select) : history.redo(m_session.store(), &select);
    if (!result.ok()) {
        // The list shows the file as it is, the other program's change and all.
        m_session.reloadSelecting(m_session.selectedRow());
        emit message(result.error());
        return;
    }
    m_session.reloadSelecting(select);
}
