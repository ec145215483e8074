// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/pathtable.h"
#include "playlist/playlistmodel.h"
#include "playlist/playliststore.h"

// The playlist as the program holds it: the path table and the list's rows,
// both images of songs.ini.
class Playlist
{
public:
    PathTable &songs() { return m_songs; }
    const PathTable &songs() const { return m_songs; }
    PlaylistModel *model() { return &m_model; }
    const PlaylistModel &rows() const { return m_model; }
    int count() const { return m_model.rowCount(); }

    // Appends the file's entries (at most the table's capacity) to the list
    // and writes them to the table's first slots; the rest of the table
    // keeps what it held.
    StoreResult load(const PlaylistStore &store);
    // Empties the list; the table keeps its slots.
    void clear() { m_model.clear(); }

private:
    PathTable m_songs;
    PlaylistModel m_model;
};
