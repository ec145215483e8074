// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "about/aboutwindow.h"
#include "about/registrystandin.h"
#include "about/systeminfolauncher.h"
#include "app/panelfold.h"
#include "app/player.h"
#include "app/playlistactions.h"
#include "app/playlistcontextmenu.h"
#include "playback/mediacomponent.h"
#include "playback/mediapanel.h"
#include "playlist/addlocationcommand.h"
#include "playlist/folderwindow.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"
#include "playlist/streamurl.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"
#include "ui/clickablelabel.h"
#include "ui/look.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

namespace {

constexpr int TickMs = 500; // both timers, from the window's creation to its end

// The main window's outer size as the fold sees it.
class MainWindowFrame : public WindowFrame
{
public:
    // Keeps a reference only; foldPanel() and unfoldPanel() each build one on the stack for a
    // single call.
    explicit MainWindowFrame(QWidget &w) : m_w(w) {}
    double twipsPerPixel() const override { return pixelsToTwips(&m_w, 1); }
    int outerHeight() const override { return m_w.frameGeometry().height(); }
    void setOuterHeight(int pixels) override
    {
        // The fold counts in outer heights, but Qt sets the height without title bar and borders.
        // With a frame of 630 and a window of 600, the decoration is 30, so an outer height of 400
        // sets 370. The fixed height has to be changed, as the constructor fixed the size and a
        // plain resize could not pass it.
        m_w.setFixedHeight(qMax(0, pixels - (m_w.frameGeometry().height() - m_w.height())));
    }
    void setOuterWidth(int pixels) override
    {
        m_w.setFixedWidth(qMax(0, pixels - (m_w.frameGeometry().width() - m_w.width())));
    }
    // repaint() paints before it returns, where update() would wait for the event loop.
    void repaintNow() override { m_w.repaint(); }

private:
    QWidget &m_w;
};

QFrame *etchedFrame(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

// A bold caption on the button colour, like the panel's own labels; its
// colour made lighter where that button colour is dark (a dark theme).
template <typename Label = QLabel>
Label *captionLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour)
{
    // Label can be any label type built from a text and a parent, which is how the plain and the
    // clickable captions share this code.
    auto *label = new Label(text, parent);
    const QColor back = parent->palette().color(QPalette::Button);
    colourLabel(label, readableOn(colour, back), back, arial(true));
    label->setObjectName(QLatin1String(name));
    return label;
}

// The timer already runs when it is returned, and the parent deletes it.
QTimer *tickTimer(QObject *parent, const char *name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(TickMs);
    timer->start();
    return timer;
}

// The local files and folders of a drop, as the file system's bytes, and
// its stations' URLs; none when anything else is in it.
std::vector<QByteArray> droppedPaths(const QMimeData *data)
{
    std::vector<QByteArray> paths;
    if (!data || !data->hasUrls())
        return paths;
    // A drop is taken whole or not at all: one entry that fails a check discards the paths
    // gathered before it. Two songs dropped together with a mailto link therefore add nothing.
    for (const QUrl &url : data->urls()) {
        // The scheme gets its colon back, because the check works on the start of a URL's text,
        // such as "http:".
        if (hasStreamScheme(url.scheme() + QLatin1Char(':'))) {
            // The encoded form is plain ASCII, so going through Latin-1 loses nothing.
            const StreamUrl stream = streamUrl(QString::fromLatin1(url.toEncoded()));
            if (!stream.ok())
                return {};
            paths.push_back(stream.path);
            continue;
        }
        if (!url.isLocalFile())
            return {};
        // Decoded from the URL's own bytes: text would lose a name that is not UTF-8.
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // A folder may arrive as "/music/" and is kept as "/music"; the root "/" stays as it is.
        if (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        // stat() follows symbolic links, so a link to a song or folder counts as one. Pipes,
        // devices and names that no longer exist refuse the drop.
        struct stat st;
        if (::stat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            return {};
        paths.push_back(path);
    }
    return paths;
}

// Return is the main key and Enter the one on the keypad.
bool isListCommandKey(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The order matters: connectCommands() and PlaylistActions use the controls, actions, timers and
// add-location command made before them. The window keeps pointers into the player, which must
// outlive it.
MainWindow::MainWindow(Player &player, QWidget *parent)
    : QMainWindow(parent), m_player(player), m_session(&player.session()), m_media(&player.media()),
      m_playback(&player.playback()), m_editor(&player.editor()), m_exit([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(appTitle());
    setWindowIcon(appIcon());
    // With CustomizeWindowHint only the listed parts of the title bar are asked for. The maximize
    // button is left out, as the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildControls();
    buildMenus();
    // Taken after the menus are built, so that the menu bar's height is part of it.
    setFixedSize(sizeHint());
    // The laid-out size holds from here; folding may make the client smaller.
    centralWidget()->setMinimumSize(0, 0);

    m_introTimer = tickTimer(this, "introTimer");
    m_marqueeTimer = tickTimer(this, "marqueeTimer");

    m_editor->setDialogParent(this);
    m_addLocation = new AddLocationCommand(*m_editor, this);
    connectCommands();
    m_playlistActions = new PlaylistActions(m_player, m_playlistView, m_mediaPanel, this);
    connect(m_playlistActions, &PlaylistActions::message, this, &MainWindow::showMessage);
    m_playlistActions->contextMenu()->insertAfterJump(m_addLocation->action());

    // Loaded last, so that showLoaded() is already connected for this first load too.
    m_session->reload(false);
}

MainWindow::~MainWindow()
{
    // The children outlive this part of the window; nothing of it may run on their way out.
    for (QObject *watched : std::initializer_list<QObject *>{m_playlistView, m_playlistView->viewport()})
        watched->removeEventFilter(this);
    // The folder window has no parent and would not go with the children. The pointer is null if
    // it has been closed already.
    delete m_folderWindow.data();
}

void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    // Positions and sizes are given in twips and turned into pixels for this window. The client
    // has no layout, so this minimum is what gives the window's sizeHint() its size; the
    // constructor lifts it afterwards.
    client->setMinimumSize(twips(this, 4770), twips(this, 4485));
    client->resize(client->minimumSize());
    setCentralWidget(client);
    const QColor highlight = palette().color(QPalette::Highlight);

    // Created back to front: a later sibling lies in front of an earlier one.
    m_panelFrame = etchedFrame(client, "panelFrame");
    placeByTwips(m_panelFrame, 0, 0, 4695, 1335);
    m_listFrame = etchedFrame(client, "listFrame");
    placeByTwips(m_listFrame, 0, 1320, 4695, 2535);
    m_captionFrame = etchedFrame(client, "captionFrame");
    placeByTwips(m_captionFrame, 0, 3960, 4695, 495);

    m_mediaPanel = new MediaPanel(*m_media, m_panelFrame);
    m_mediaPanel->setObjectName(QStringLiteral("media"));
    placeByTwips(m_mediaPanel, 120, 240, 4455, 855);
    // Both playlist captions start at the same point. The Close caption is created later and is
    // wider, 1215 twips against 1095, so it covers this one completely while both are shown. That
    // is why unfoldPanel() need not hide this one.
    m_showPlaylistLabel =
        captionLabel<ClickableLabel>(m_panelFrame, "showPlaylistLabel", tr("Show Playlist"), navy());
    placeByTwips(m_showPlaylistLabel, 1440, 840, 1095, 210);
    m_closePlaylistLabel =
        captionLabel<ClickableLabel>(m_panelFrame, "closePlaylistLabel", tr("Close Playlist"), highlight);
    placeByTwips(m_closePlaylistLabel, 1440, 840, 1215, 210);
    m_addFolderLabel = captionLabel<ClickableLabel>(m_panelFrame, "addFolderLabel", tr("&Add"), highlight);
    placeByTwips(m_addFolderLabel, 2760, 840, 330, 210);
    m_divider = new QFrame(m_panelFrame);
    m_divider->setObjectName(QStringLiteral("divider"));
    m_divider->setFrameStyle(QFrame::NoFrame);
    m_divider->setAutoFillBackground(true);
    QPalette dividerPalette = m_divider->palette();
    // The automatic fill paints with the Window role, so that role gets the text colour. The line
    // then stands out in light and dark themes alike.
    dividerPalette.setColor(QPalette::Window, dividerPalette.color(QPalette::WindowText));
    m_divider->setPalette(dividerPalette);
    // The width is one real pixel, not scaled like the other sizes, so the line stays thin.
    m_divider->setGeometry(twips(this, 2640), twips(this, 720), 1, twips(this, 480));

    m_playlistView = new QListView(m_listFrame);
    m_playlistView->setObjectName(QStringLiteral("playlistView"));
    // The model must be set first: setModel() gives the view a new selection model, which would
    // replace the session's. Sharing the session's selection means a click in the list and a row
    // selected by the session are the same state.
    m_playlistView->setModel(m_session->model());
    m_playlistView->setSelectionModel(m_session->selectionModel()); // what plays next counts from it
    m_playlistView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_playlistView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_playlistView->setUniformItemSizes(true); // keeps a 10001-entry layout cheap
    m_playlistView->setFont(arial(false));
    m_playlistView->setPalette(navyTextPalette(m_playlistView->palette()));
    placeByTwips(m_playlistView, 120, 240, 4455, 2160);
    m_playlistView->setAccessibleName(tr("Playlist"));
    // Both objects are watched because keys and focus changes reach the view itself, while mouse
    // and drag events reach its viewport.
    m_playlistView->installEventFilter(this);
    m_playlistView->viewport()->installEventFilter(this);
    m_playlistView->viewport()->setAcceptDrops(true); // files and folders from the file manager
    // The underlined letter of the "&Add" caption, pressed with Alt, moves the focus to its buddy,
    // the list.
    m_addFolderLabel->setBuddy(m_playlistView);

    m_nowPlayingLabel = captionLabel(m_captionFrame, "nowPlayingLabel", QString(), navy());
    // Otherwise a song name holding something like "<b>" could be taken for rich text and lose
    // those characters.
    m_nowPlayingLabel->setTextFormat(Qt::PlainText);
    m_nowPlayingLabel->setAccessibleDescription(tr("Now playing")); // its text is what is read
    placeByTwips(m_nowPlayingLabel, 120, 120, 4455, 255);

    setTabOrder(m_mediaPanel, m_playlistView);
}

// The menu owns the action. Its shortcut works anywhere in the window, with the menu closed too,
// as that is Qt's default for an action's shortcut.
QAction *MainWindow::addMenuItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    m_fileMenu = bar->addMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_openAction = addMenuItem(m_fileMenu, "openAction", tr("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_deleteAction =
        addMenuItem(m_fileMenu, "deleteAction", tr("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    m_separator = m_fileMenu->addSeparator();
    m_separator->setObjectName(QStringLiteral("separator"));
    // Ctrl+C clears the playlist in this window; it does not copy.
    m_clearListAction =
        addMenuItem(m_fileMenu, "clearListAction", tr("Clear List"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_stopAction = addMenuItem(m_fileMenu, "stopAction", tr("&Stop"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_repeatAction =
        addMenuItem(m_fileMenu, "repeatAction", tr("&Repeat"), QKeySequence(Qt::CTRL | Qt::Key_R));
    m_repeatAction->setCheckable(true);

    m_optionsMenu = bar->addMenu(tr("&Options"));
    m_optionsMenu->setObjectName(QStringLiteral("optionsMenu"));
    m_introPlayAction = addMenuItem(m_optionsMenu, "introPlayAction", tr("&Intro Play"),
                                    QKeySequence(Qt::CTRL | Qt::Key_I));
    m_introPlayAction->setCheckable(true);
    m_randomPlayAction = addMenuItem(m_optionsMenu, "randomPlayAction", tr("&Random Play"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_randomPlayAction->setCheckable(true);
    m_optionsMenu->addSeparator();
    m_settingsAction = addMenuItem(m_optionsMenu, "settingsAction", tr("Settings…"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Comma));

    m_aboutMenu = bar->addMenu(tr("About&Us"));
    m_aboutMenu->setObjectName(QStringLiteral("aboutMenu"));
    m_helpAction = addMenuItem(m_aboutMenu, "helpAction", tr("Help"), QKeySequence(Qt::Key_F1)); // no action
    m_aboutAction = addMenuItem(m_aboutMenu, "aboutAction", tr("About Player"),
                                QKeySequence(Qt::CTRL | Qt::Key_F1));
    m_exitAction = addMenuItem(m_aboutMenu, "exitAction", tr("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Y));

    // A command on the bar itself: one click runs it, no menu opens.
    m_exitBarAction = bar->addAction(tr("E&xit"));
    m_exitBarAction->setObjectName(QStringLiteral("exitBarAction"));
}

// Commands go straight to the editor, the playback controller or this window, and the messages of
// the first two come back through showMessage(). It must run once only, as a second run would
// connect each command twice.
void MainWindow::connectCommands()
{
    connect(m_openAction, &QAction::triggered, m_editor, &PlaylistEditor::open);
    connect(m_deleteAction, &QAction::triggered, m_editor, &PlaylistEditor::deleteSelected);
    connect(m_clearListAction, &QAction::triggered, m_editor, &PlaylistEditor::clearPlaylist);
    connect(m_stopAction, &QAction::triggered, m_playback, &PlaybackController::stop);
    connect(m_repeatAction, &QAction::triggered, m_playback, &PlaybackController::toggleRepeat);
    connect(m_introPlayAction, &QAction::triggered, m_playback, &PlaybackController::toggleIntroPlay);
    connect(m_randomPlayAction, &QAction::triggered, m_playback, &PlaybackController::toggleRandomPlay);
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::settingsRequested);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::onAbout);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::quit);
    connect(m_exitBarAction, &QAction::triggered, this, &MainWindow::quit);

    connect(m_closePlaylistLabel, &ClickableLabel::clicked, this, &MainWindow::foldPanel);
    connect(m_showPlaylistLabel, &ClickableLabel::clicked, this, &MainWindow::unfoldPanel);
    connect(m_addFolderLabel, &ClickableLabel::clicked, this, &MainWindow::onAddFolder);
    connect(m_marqueeTimer, &QTimer::timeout, &m_player.marquee(), &NowPlayingMarquee::tick);
    connect(m_introTimer, &QTimer::timeout, m_playback, &PlaybackController::onIntroTick);
    // The clicked index is dropped: startSong() is told only who called, not which row.
    connect(m_playlistView, &QListView::doubleClicked, m_playback,
            [this] { m_playback->startSong(PlaybackController::Caller::DoubleClick); });

    connect(&m_player.marquee(), &NowPlayingMarquee::captionChanged, m_nowPlayingLabel, &QLabel::setText);
    connect(m_playback, &PlaybackController::checkMarksChanged, this, &MainWindow::showCheckMarks);
    connect(m_playback, &PlaybackController::message, this, &MainWindow::showMessage);
    connect(m_editor, &PlaylistEditor::message, this, &MainWindow::showMessage);
    connect(m_session, &PlaylistSession::loaded, this, &MainWindow::showLoaded);
    // scrollTo() also takes a scroll hint, which a direct connection could not fill in with its
    // default.
    connect(m_session, &PlaylistSession::rowSelected, m_playlistView,
            [this](const QModelIndex &index) { m_playlistView->scrollTo(index); });
}

// A click flips a checkable action by itself before the controller hears of it, so the marks are
// set here to the modes the controller reports. setChecked() does not emit triggered, so this
// cannot call the toggle slots again.
void MainWindow::showCheckMarks(const PlayModes &marks)
{
    m_repeatAction->setChecked(marks.repeat);
    m_introPlayAction->setChecked(marks.intro);
    m_randomPlayAction->setChecked(marks.random);
}

void MainWindow::showLoaded(const StoreResult &result)
{
    m_showPlaylistLabel->hide();
    m_closePlaylistLabel->show();
    m_clearListAction->setEnabled(m_session->entryCount() > 0);
    // The menu and captions are set before this check, so a failed load updates them as well.
    // Giving arg() both texts at once fills the places in one pass: a file name that itself
    // contains "%2" stays as it is.
    if (!result.ok())
        showMessage(tr("The playlist %1 cannot be read: %2").arg(result.file, result.reason));
}

void MainWindow::centreOnScreen()
{
    // Without any screen there is nothing to centre on and the window stays where it is.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // move() places the outer frame, so the frame's rectangle is the one centred, within the area
    // that panels and docks leave free. A 400 by 340 frame in a free area of 1920 by 1040 starting
    // at 0, 0 goes to 760, 350.
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::onAbout()
{
    // Built at the first use and kept for later ones; the opener takes ownership of the registry
    // object.
    if (!m_about)
        m_about = std::make_unique<AboutOpener>(std::make_unique<RegistryStandIn>());
    m_about->open();
}

void MainWindow::onAddFolder()
{
    // One folder window at a time: a second click brings the open one forward.
    if (m_folderWindow) {
        m_folderWindow->raise();
        m_folderWindow->activateWindow();
        return;
    }
    // Without a parent the window is independent and can stay open after this one closes. It
    // deletes itself on closing, which clears m_folderWindow, so the next click makes a new one.
    m_folderWindow = new FolderWindow;
    m_folderWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_folderWindow, &FolderWindow::folderChosen, m_editor, &PlaylistEditor::addFolder);
    connect(m_folderWindow, &FolderWindow::message, this, &MainWindow::showMessage);
    m_folderWindow->show();
}

void MainWindow::foldPanel()
{
    MainWindowFrame frame(*this);
    setPanelWidth(frame);
    m_showPlaylistLabel->show();
    m_closePlaylistLabel->hide();
    // Comes after the captions are switched, so that a repaint asked for during the fold already
    // shows "Show Playlist".
    foldHeight(frame);
}

void MainWindow::unfoldPanel()
{
    MainWindowFrame frame(*this);
    setPanelWidth(frame);
    // The reverse of folding: the height comes back first, and only then does the Close caption
    // cover the other.
    unfoldHeight(frame);
    m_closePlaylistLabel->show(); // "Show Playlist" stays shown behind it
}

void MainWindow::raiseWindow()
{
    // Clears the minimized bit alone, so other states are kept. show() is still needed for a
    // hidden window, raise() puts it above others and activateWindow() asks for the keyboard
    // focus.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::quit()
{
    // Announced before the media stops, so that receivers can still see what was playing and
    // where. Closing a visible window runs closeEvent(), which emits it again, so receivers must
    // bear a second call.
    emit closing();
    m_media->stop();
    QApplication::closeAllWindows();
    // Closing the windows does not have to end the event loop, for instance when this window was
    // hidden already. m_exit() is QCoreApplication::quit() as the constructor sets it.
    m_exit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    // The window object can live on after it is closed, and running timers would go on driving the
    // caption and the intro play.
    m_marqueeTimer->stop();
    m_introTimer->stop();
    m_media->stop();
    m_closed = true;
    QMainWindow::closeEvent(event);
}

bool MainWindow::filterListKey(QEvent *event)
{
    // On release, so a held key acts once when it is let go; but only a key
    // that went down here: the release of an Enter that closed a message box
    // or chose a menu item lands in the list too.
    auto *key = static_cast<QKeyEvent *>(event);
    // Repeats of a held key count neither as press nor as release. Delete held for three seconds
    // is one press and one release, and so removes one entry.
    if (!isListCommandKey(key->key()) || key->isAutoRepeat())
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_pressedListKey = key->key();
    } else if (m_pressedListKey == key->key()) {
        // Forgotten before the command runs, so that another release arriving while it runs cannot
        // start it again.
        m_pressedListKey = 0;
        onListKeyReleased(key->key());
    }
    // The list still receives the key for its own handling.
    return false;
}

// isListCommandKey() has let through three keys only, so what is not Delete is Return or Enter.
void MainWindow::onListKeyReleased(int key)
{
    if (key == Qt::Key_Delete)
        m_editor->deleteSelected();
    else
        m_playback->startSong(PlaybackController::Caller::Enter);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_playlistView) {
        // Losing the focus forgets a pressed key: if Enter goes down here and a dialog takes the
        // focus, a later release in the list starts nothing.
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            filterListKey(event);
        else if (type == QEvent::FocusOut)
            m_pressedListKey = 0;
    } else if (watched == m_playlistView->viewport()
               && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        // Enter and move events derive from QDropEvent, so this cast holds for all three types.
        auto *drop = static_cast<QDropEvent *>(event);
        // The files are checked anew at each of these events, so the final drop does not rely on
        // what an earlier move found.
        const std::vector<QByteArray> paths = droppedPaths(drop->mimeData());
        if (paths.empty()) {
            drop->ignore(); // the no-drop cursor
            return true;
        }
        // Accepting while the drag is still moving only shows that a drop is possible; the paths
        // are added at the drop itself.
        drop->acceptProposedAction();
        if (type == QEvent::Drop)
            m_player.addDropped(paths);
        // Handled here, so the list's own drag and drop code does not see the event.
        return true;
    } else if (watched == m_playlistView->viewport() && type == QEvent::MouseButtonDblClick) {
        // Only the left button's double-click plays.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Being closed is not enough to lose ownership, as raiseWindow() can show the window again and it
// then owns its boxes once more. Before the first show the window is hidden but not closed, so a
// message about a failed first load belongs to it too.
void MainWindow::showMessage(const QString &text)
{
    // Once this window is closed, a message (a folder window's Ok) stands on its own.
    showMessageBox(m_closed && !isVisible() ? nullptr : this, text);
}
