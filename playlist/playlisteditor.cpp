// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlisteditor.h"

#include "playlist/folderscan.h"
#include "playlist/opendialog.h"
#include "playlist/pathtable.h"
#include "playlist/playliststore.h"
#include "playlist/playlistsession.h"
#include "playlist/rawpath.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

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
    const StoreResult added = m_session.store().append(chosen);
    reloadAndReport(true, added.ok() ? QString() : tr("The song was not added to the playlist. %1").arg(added.error()));
    if (added.ok())
        emit songOpened(chosen);
}

void PlaylistEditor::deleteSelected()
{
    const int selected = m_session.selectedRow();
    if (selected < 0 || selected >= m_session.entryCount() || !PathTable::hasSlot(selected))
        return;
    const StoreResult removed = m_session.store().remove(selected, m_session.songs().at(selected));
    reloadAndReport(true, removed.ok() ? QString() : tr("The entry was not deleted. %1").arg(removed.error()));
    if (!removed.ok())
        return;
    const int m = m_session.entryCount();
    m_session.selectRow(selected + 1 < m ? selected + 1 : m - 1);
}

void PlaylistEditor::clearPlaylist()
{
    const StoreResult cleared = m_session.store().clear();
    reloadAndReport(true, cleared.ok() ? QString() : tr("The playlist was not cleared. %1").arg(cleared.error()));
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
            const FolderScan scan = addFolderSongs(m_session.store(), path);
            if (!scan.error.isEmpty())
                problems << scan.error;
            else if (scan.skipped > 0)
                problems << tr("%1: %2 song file(s) were not added: their names hold a line break.")
                                .arg(QFile::decodeName(path))
                                .arg(scan.skipped);
            continue;
        }
        const StoreResult added = m_session.store().append(path);
        if (!added.ok()) {
            problems << tr("The song was not added to the playlist. %1").arg(added.error());
            continue;
        }
        if (first.isEmpty())
            first = path;
    }
    reloadAndReport(true, problems.join(QLatin1Char('\n')));
    if (playFirst && !first.isEmpty())
        emit songOpened(first);
}

void PlaylistEditor::addFolder(const QByteArray &folder)
{
    m_lastFolder = folder;
    const FolderScan scan = addFolderSongs(m_session.store(), folder);
    QString failure = scan.error;
    if (failure.isEmpty() && scan.skipped > 0)
        failure = (scan.skipped == 1
                         ? tr("1 song file in the folder was not added: its name holds a line break, which the "
                              "playlist cannot keep.")
                         : tr("%1 song files in the folder were not added: their names hold a line break, which the "
                              "playlist cannot keep.")
                               .arg(scan.skipped));
    reloadAndReport(scan.clearList, failure);
}
