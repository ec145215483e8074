#pragma once

// What the controllers need of the list on screen.
class PlaylistView
{
public:
    virtual ~PlaylistView() = default;

    virtual int entryCount() const = 0;
    // The selected list position; -1 when none is.
    virtual int selectedRow() const = 0;
    // Selects row and scrolls to it; a row that is not there clears the selection.
    virtual void selectRow(int row) = 0;
    // Reads songs.ini into the list again, emptying the list first when clearFirst.
    virtual void reloadPlaylist(bool clearFirst) = 0;
};
