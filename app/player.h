#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class frmAbout;
class MediaComponent;
class PlaybackControl;
class PlaylistCommands;
class PlaylistModel;
struct Module1;
class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QTimer;

// The main window: media panel, playlist, now-playing caption and menus.
// Controls and menu items carry the names the rest of the program uses.
class player : public QMainWindow
{
    Q_OBJECT
public:
    // mp is the media component to embed; folder holds songs.ini.
    player(Module1 &module, MediaComponent *mp, const QString &folder, QWidget *parent = nullptr);
    ~player() override;

    // Appends the playlist file's entries to the list; the caller clears the
    // list first when the list should show just the file.
    void Form_Load();

    QString folder() const { return m_folder; }
    PlaybackControl *playback() const { return m_playback; }
    PlaylistCommands *commands() const { return m_commands; }
    // The About object, made by the first About Player.
    frmAbout *about() const { return m_about.get(); }
    void abtplay_Click();
    int selectedPosition() const;
    void selectPosition(int p);
    void clearList();
    void centreOnScreen();
    // The playlist part of the window folds away and back.
    void foldPanel();
    void unfoldPanel();
    // A message box titled with the program's title, OK only, not blocking.
    void showMessage(const QString &text);
    // What the Exit commands call after closing every window.
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }

    MediaComponent *mp;
    QListView *slist;
    PlaylistModel *slistModel;
    QLabel *capt;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *plist;
    QFrame *Frame1;
    QFrame *Frame2;
    QFrame *Frame3;
    QFrame *Line1;
    QTimer *Timer1;
    QTimer *Timer2;

    QMenu *file;
    QAction *open;
    QAction *del;
    QAction *blank;
    QAction *clrlist;
    QAction *stop;
    QAction *rep;
    QMenu *options;
    QAction *ipay;
    QAction *rplay;
    QMenu *aboutus;
    QAction *hlp;
    QAction *abtplay;
    QAction *ext;
    QAction *ex;

signals:
    void Label1_Click();
    void plist_Click();
    void Label2_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut);
    void exitProgram();

    Module1 &m_module;
    PlaybackControl *m_playback = nullptr;
    PlaylistCommands *m_commands = nullptr;
    std::unique_ptr<frmAbout> m_about;
    QString m_folder;
    std::function<void()> m_exit;
};
