// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist.h"

StoreResult Playlist::load(const PlaylistStore &store)
{
    std::vector<QByteArray> lines;
    const StoreResult result = store.read(lines, PathTable::Capacity);
    for (int a = 0; a < int(lines.size()); ++a)
        m_songs.set(a, lines[a]); // shared, not copied
    // Rows are appended while slots restart at 0, so the list must be empty beforehand for the two
    // to match.
    m_model.append(lines);
    return result;
}
