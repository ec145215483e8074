#pragma once

#include "playback/playbackcontroller.h"
#include "playback/randomsource.h"
#include "playlist/folderwindow.h"
#include "playlist/playlist.h"
#include "playlist/playliststore.h"
#include "playlist/playlistview.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class AboutOpener;
class ClickableLabel;
class MediaComponent;
class PlaylistEditor;
class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QTimer;

// The main window: media panel, playlist, now-playing caption and menus. It
// builds the controls, shows what the controllers report, and wires every
// command to the controller that carries it out.
class MainWindow : public QMainWindow, public PlaylistView
{
    Q_OBJECT
public:
    // media is the component to embed; folder holds songs.ini; random is the
    // run's one generator (a fixed seed when none is given).
    MainWindow(MediaComponent *media, const QString &folder, std::unique_ptr<RandomSource> random = nullptr,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // Appends the playlist file's entries to the list; reloadPlaylist()
    // empties the list first where the list should show just the file.
    void loadPlaylist();

    int entryCount() const override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void reloadPlaylist(bool clearFirst) override;

    QString folder() const { return m_store.folder(); }
    const Playlist &playlist() const { return m_playlist; }
    PlaybackController *playback() const { return m_playback; }
    PlaylistEditor *editor() const { return m_editor; }
    // The About opener, made by the first About Player.
    AboutOpener *about() const { return m_about.get(); }
    FolderWindow *folderWindow() const { return m_folderWindow; }
    MediaComponent *media() const { return m_media; }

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
    // The list was read from songs.ini again.
    void playlistLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectCommands();
    QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut);
    void showCheckMarks(const PlaybackController::Modes &marks);
    bool filterListKey(QEvent *event);

    PlaylistStore m_store;
    Playlist m_playlist;
    std::unique_ptr<RandomSource> m_random;
    MediaComponent *m_media;
    PlaybackController *m_playback = nullptr;
    PlaylistEditor *m_editor = nullptr;
    std::unique_ptr<AboutOpener> m_about;
    QPointer<FolderWindow> m_folderWindow;
    std::function<void()> m_exit;
    int m_pressedListKey = 0; // Enter or Delete gone down in the list and not yet let go
    bool m_closed = false;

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
    QMenu *m_aboutMenu;
    QAction *m_helpAction;
    QAction *m_aboutAction;
    QAction *m_exitAction;
    QAction *m_exitBarAction;
};
