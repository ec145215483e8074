// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistsession.h"

// The selection is built on the playlist's model, so m_playlist has to stay declared before
// m_selection. The history only stores its callback here and asks for the row when a step begins
// or ends.
PlaylistSession::PlaylistSession(const QString &folder, QObject *parent)
    : QObject(parent), m_store(folder), m_selection(m_playlist.model()), m_history([this] { return selectedRow(); })
{
    m_store.setChangeObserver([this](const PlaylistFileChange &change) { m_history.record(change); });
}

int PlaylistSession::selectedRow() const
{
    const QModelIndexList rows = m_selection.selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PlaylistSession::selectRow(int row)
{
    // A row below 0 or past the end gives an invalid index, so -1 is a way to select nothing.
    const QModelIndex index = m_playlist.model()->index(row, 0);
    if (!index.isValid()) {
        m_selection.clearSelection();
        return;
    }
    m_selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    emit rowSelected(index);
}

StoreResult PlaylistSession::reload(bool clearFirst)
{
    if (clearFirst)
        m_playlist.clear();
    const StoreResult result = m_playlist.load(m_store);
    emit loaded(result);
    return result;
}

StoreResult PlaylistSession::reloadSelecting(int row)
{
    m_playlist.clear();
    const StoreResult result = m_playlist.load(m_store);
    // clear() has already emptied the selection, so a row outside the new list needs no further
    // step.
    if (row >= 0 && row < entryCount())
        selectRow(row);
    emit loaded(result);
    return result;
}
