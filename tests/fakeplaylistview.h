#pragma once

#include "playlist/playlist.h"
#include "playlist/playliststore.h"
#include "playlist/playlistview.h"

#include <QList>

// The list on screen, without a screen: a real playlist image of songs.ini,
// a selection, and a record of the reloads asked for.
class FakePlaylistView : public PlaylistView
{
public:
    explicit FakePlaylistView(const PlaylistStore &store) : m_store(store) {}

    int entryCount() const override { return playlist.count(); }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row >= 0 && row < entryCount() ? row : -1; }
    void reloadPlaylist(bool clearFirst) override
    {
        reloads << clearFirst;
        if (clearFirst) {
            playlist.clear();
            selected = -1; // emptying the list drops its selection
        }
        playlist.load(m_store);
    }

    Playlist playlist;
    int selected = -1;
    QList<bool> reloads; // clearFirst of each reload, in order

private:
    const PlaylistStore &m_store;
};
