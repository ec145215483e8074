/*
 * Turns the window's open, delete and clear actions into edits of the playlist file through
 * PlaylistEdit, and rebuilds the rows from disk after each edit, even a failed one. Opening also
 * drives playback: the chosen path passes through the module's current file to the media
 * component, but only once the playlist has accepted it. Edit errors come back as text and are
 * emitted after the reload, so the list is already up to date when the user is told.
 */
#include "playlist/playlistcommands.h"

#include "app/module1.h"
#include "app/player.h"
#include "playback/marquee.h"
#include "playback/mediacomponent.h"
#include "playback/playbackcontrol.h"
#include "playlist/opendialog.h"
#include "playlist/playlistedit.h"
#include "playlist/playlistmodel.h"
#include "playlist/rawpath.h"
#include "playlist/songtitle.h"
#include "playlist/subplayer.h"

#include <QAction>
#include <QFile>
#include <QLabel>

PlaylistCommands::PlaylistCommands(Module1 &module, player &window)
    : QObject(&window), m_module(module), m_window(window), m_dialog(std::make_unique<FileOpenDialog>())
{
    connect(window.open, &QAction::triggered, this, &PlaylistCommands::open_Click);
    connect(window.del, &QAction::triggered, this, &PlaylistCommands::del_Click);
    connect(window.clrlist, &QAction::triggered, this, &PlaylistCommands::clrlist_Click);
    connect(window.playback(), &PlaybackControl::deleteRequested, this, &PlaylistCommands::del_Click);
}

PlaylistCommands::~PlaylistCommands()
{
    // The pointer is null if the folder window has already been destroyed, and deleting null does
    // nothing.
    delete m_folderWindow.data();
}

void PlaylistCommands::setDialog(std::unique_ptr<OpenDialog> dialog)
{
    m_dialog = std::move(dialog);
}

void PlaylistCommands::reload()
{
    m_window.clearList();
    m_window.Form_Load();
}

void PlaylistCommands::open_Click()
{
    MediaComponent *mp = m_window.mp;
    // The dialog gives text; the playlist keeps the file system's own bytes.
    const QByteArray chosen = fileSystemPath(m_dialog->showOpen(&m_window, OpenFilter));
    if (chosen.isEmpty()) {
        // An empty choice also clears the current file and the media component's file name; the
        // playlist is neither changed nor reloaded.
        m_module.curfile = chosen;
        mp->setFileName(chosen);
        return;
    }
    // Added first: a song that cannot be added leaves what plays alone.
    if (const QString error = PlaylistEdit::appendSong(m_window.folder(), chosen); !error.isEmpty()) {
        reload();
        emit message(tr("The song was not added to the playlist. %1").arg(error));
        return;
    }
    m_module.curfile = chosen;
    mp->setFileName(chosen);
    reload();
    m_module.curfile = mp->fileName();
    m_window.capt->setText(displayText(songTitle(m_module.curfile)));
    m_module.titletext = nowPlayingText(m_window.capt->text());
    mp->play();
}

void PlaylistCommands::del_Click()
{
    const int selected = m_window.selectedPosition();
    if (selected < 0 || selected >= m_window.slistModel->rowCount() || !PathTable::hasSlot(selected))
        return;
    // The hasSlot() test above keeps the row at 10000 or less, so it fits in 16 bits.
    delindex = qint16(selected);
    // The path goes along with the row so that the entry can still be found by its text if the
    // file's lines have shifted.
    const QString error = PlaylistEdit::deleteEntry(m_window.folder(), delindex, m_module.songs.at(delindex));
    reload();
    if (!error.isEmpty()) {
        emit message(tr("The entry was not deleted. %1").arg(error));
        return;
    }
    const int m = m_window.slistModel->rowCount();
    // m is the count after the deletion. Of 5 rows, deleting row 1 selects row 2, and deleting row
    // 4 selects row 3, the last. An emptied list gives -1.
    m_window.selectPosition(delindex + 1 < m ? delindex + 1 : m - 1);
}

void PlaylistCommands::clrlist_Click()
{
    const QString error = PlaylistEdit::clearPlaylist(m_window.folder());
    reload();
    if (!error.isEmpty())
        emit message(tr("The playlist was not cleared. %1").arg(error));
}

void PlaylistCommands::Label2_Click()
{
    if (m_folderWindow) {
        m_folderWindow->raise();
        m_folderWindow->activateWindow();
        return;
    }
    m_folderWindow = new subplayer(m_module, &m_window, m_window.folder());
    // Closing destroys the window, which resets the QPointer, so the next click makes a new one.
    m_folderWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_folderWindow->show();
}

subplayer *PlaylistCommands::folderWindow() const
{
    return m_folderWindow;
}
