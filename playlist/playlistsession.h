// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlist.h"
#include "playlist/playlisthistory.h"
#include "playlist/playliststore.h"

#include <QItemSelectionModel>
#include <QObject>

// The playlist as one session of the run, with no widget: songs.ini, its
// image in the path table and the list's rows, and the list's selection,
// from which what plays next is counted. A view shows the rows and shares
// the selection (QAbstractItemView::setSelectionModel), so the row the user
// sees selected is the one the controllers read.
class PlaylistSession : public QObject
{
    Q_OBJECT
public:
    explicit PlaylistSession(const QString &folder, QObject *parent = nullptr);

    PlaylistStore &store() { return m_store; }
    // Every change written to songs.ini by the run's commands, to undo.
    PlaylistHistory &history() { return m_history; }
    const PlaylistStore &store() const { return m_store; }
    const Playlist &playlist() const { return m_playlist; }
    const PathTable &songs() const { return m_playlist.songs(); }
    PlaylistModel *model() { return m_playlist.model(); }
    QItemSelectionModel *selectionModel() { return &m_selection; }
    QString folder() const { return m_store.folder(); }

    int entryCount() const { return m_playlist.count(); }
    // The selected list position; -1 when none is.
    int selectedRow() const;
    // Selects row and makes it current; a row that is not there clears the
    // selection. A view scrolls to it on rowSelected().
    void selectRow(int row);

    // Reads songs.ini into the list again, emptying the list (and so its
    // selection) first when clearFirst; the start's first load appends.
    StoreResult reload(bool clearFirst);
    // Reads songs.ini into the emptied list and selects row (none when it
    // is not there) before loaded() is told, so that what follows the
    // playing song is worked out once, from the new order.
    StoreResult reloadSelecting(int row);

signals:
    // After every reload, with what the read came to.
    void loaded(const StoreResult &result);
    void rowSelected(const QModelIndex &index);

private:
    PlaylistStore m_store;
    Playlist m_playlist;
    QItemSelectionModel m_selection;
    PlaylistHistory m_history;
};
