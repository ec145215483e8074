// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playbackcontroller.h"
#include "playlist/folderwindow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class AboutOpener;
class AddLocationCommand;
class ClickableLabel;
class MediaComponent;
class MediaPanel;
class Player;
class PlaylistActions;
class PlaylistEditor;
class PlaylistSession;
struct StoreResult;
class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QTimer;

// The main window: media panel, playlist, now-playing caption and menus. It
// shows the player's session (its list and selection) and what the
// controllers report, and wires every command to the object that carries it
// out. It reads the playlist when it is made, as its load does.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Shows the player's media component in a panel of its own.
    explicit MainWindow(Player &player, QWidget *parent = nullptr);
    ~MainWindow() override;

    PlaylistSession *session() const { return m_session; }
    PlaybackController *playback() const { return m_playback; }
    PlaylistEditor *editor() const { return m_editor; }
    // The About opener, made by the first About Player.
    AboutOpener *about() const { return m_about.get(); }
    FolderWindow *folderWindow() const { return m_folderWindow; }
    MediaComponent *media() const { return m_media; }
    MediaPanel *mediaPanel() const { return m_mediaPanel; }
    // Add Location, its shortcut on this window; its action goes in the list's menu.
    AddLocationCommand *addLocation() const { return m_addLocation; }
    // The list's context menu, its keys and Jump to Song.
    PlaylistActions *playlistActions() const { return m_playlistActions; }

    // Brings the window to the front, shown and unminimised.
    void raiseWindow();
    // What the Exit commands do: playback stops, every window closes, the program ends.
    void quit();

    void onAbout();
    // Opens the folder window, or brings the open one to the front.
    void onAddFolder();
    // The playlist part of the window folds away and back.
    void foldPanel();
    void unfoldPanel();
    void centreOnScreen();
    // A message box titled with the program's title, OK only, not blocking.
    void showMessage(const QString &text);
    // What the Exit commands call after closing every window.
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }

signals:
    // Options > Settings…: the settings window is wanted.
    void settingsRequested();
    // The window closes or Exit ends the program: playback stops next.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectCommands();
    QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut);
    void showCheckMarks(const PlayModes &marks);
    void showLoaded(const StoreResult &result);
    void onListKeyReleased(int key);
    bool filterListKey(QEvent *event);

    Player &m_player;
    PlaylistSession *m_session;
    MediaComponent *m_media;
    PlaybackController *m_playback;
    PlaylistEditor *m_editor;
    PlaylistActions *m_playlistActions = nullptr;
    std::unique_ptr<AboutOpener> m_about;
    QPointer<FolderWindow> m_folderWindow;
    AddLocationCommand *m_addLocation;
    std::function<void()> m_exit;
    int m_pressedListKey = 0; // Enter or Delete gone down in the list and not yet let go
    bool m_closed = false;

    MediaPanel *m_mediaPanel;
    QFrame *m_panelFrame;
    QFrame *m_listFrame;
    QFrame *m_captionFrame;
    QFrame *m_divider;
    ClickableLabel *m_showPlaylistLabel;
    ClickableLabel *m_closePlaylistLabel;
    ClickableLabel *m_addFolderLabel;
    QListView *m_playlistView;
    QLabel *m_nowPlayingLabel;
    QTimer *m_marqueeTimer;
    QTimer *m_introTimer;

    QMenu *m_fileMenu;
    QAction *m_openAction;
    QAction *m_deleteAction;
    QAction *m_separator;
    QAction *m_clearListAction;
    QAction *m_stopAction;
    QAction *m_repeatAction;
    QMenu *m_optionsMenu;
    QAction *m_introPlayAction;
    QAction *m_randomPlayAction;
    QAction *m_settingsAction;
    QMenu *m_aboutMenu;
    QAction *m_helpAction;
    QAction *m_aboutAction;
    QAction *m_exitAction;
    QAction *m_exitBarAction;
};
