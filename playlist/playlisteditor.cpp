#include "playlist/playlisteditor.h"

#include "playlist/folderscan.h"
#include "playlist/opendialog.h"
#include "playlist/pathtable.h"
#include "playlist/playliststore.h"
#include "playlist/playlistview.h"
#include "playlist/rawpath.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

PlaylistEditor::PlaylistEditor(PlaylistView &view, PlaylistStore &store, const PathTable &songs, QObject *parent)
    : QObject(parent), m_view(view), m_store(store), m_songs(songs), m_dialog(std::make_unique<FileOpenDialog>())
{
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
    const StoreResult added = m_store.append(chosen);
    m_view.reloadPlaylist(true);
    if (!added.ok()) {
        emit message(tr("The song was not added to the playlist. %1").arg(added.error()));
        return;
    }
    emit songOpened(chosen);
}

void PlaylistEditor::deleteSelected()
{
    const int selected = m_view.selectedRow();
    if (selected < 0 || selected >= m_view.entryCount() || !PathTable::hasSlot(selected))
        return;
    const StoreResult removed = m_store.remove(selected, m_songs.at(selected));
    m_view.reloadPlaylist(true);
    if (!removed.ok()) {
        emit message(tr("The entry was not deleted. %1").arg(removed.error()));
        return;
    }
    const int m = m_view.entryCount();
    m_view.selectRow(selected + 1 < m ? selected + 1 : m - 1);
}

void PlaylistEditor::clearPlaylist()
{
    const StoreResult cleared = m_store.clear();
    m_view.reloadPlaylist(true);
    if (!cleared.ok())
        emit message(tr("The playlist was not cleared. %1").arg(cleared.error()));
}

void PlaylistEditor::addPaths(const std::vector<QByteArray> &paths, bool playFirst)
{
    QByteArray first;
    QStringList problems;
    for (const QByteArray &path : paths) {
        struct stat st;
        if (::stat(path.constData(), &st) != 0) {
            problems << tr("%1 was not found, so it was not added.").arg(QFile::decodeName(path));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const FolderScan scan = addFolderSongs(m_store, path);
            if (!scan.error.isEmpty())
                problems << scan.error;
            else if (scan.skipped > 0)
                problems << tr("%1: %2 song file(s) were not added: their names hold a line break.")
                                .arg(QFile::decodeName(path))
                                .arg(scan.skipped);
            continue;
        }
        const StoreResult added = m_store.append(path);
        if (!added.ok()) {
            problems << tr("The song was not added to the playlist. %1").arg(added.error());
            continue;
        }
        if (first.isEmpty())
            first = path;
    }
    m_view.reloadPlaylist(true);
    if (!problems.isEmpty())
        emit message(problems.join(QLatin1Char('\n')));
    if (playFirst && !first.isEmpty())
        emit songOpened(first);
}

void PlaylistEditor::addFolder(const QByteArray &folder)
{
    m_lastFolder = folder;
    const FolderScan scan = addFolderSongs(m_store, folder);
    m_view.reloadPlaylist(scan.clearList);
    if (!scan.error.isEmpty())
        emit message(scan.error);
    else if (scan.skipped > 0)
        emit message(scan.skipped == 1
                         ? tr("1 song file in the folder was not added: its name holds a line break, which the "
                              "playlist cannot keep.")
                         : tr("%1 song files in the folder were not added: their names hold a line break, which the "
                              "playlist cannot keep.")
                               .arg(scan.skipped));
}
