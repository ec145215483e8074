// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "fakemediacomponent.h"
#include "playlist/playliststore.h"
#include "testsupport.h"
#include "ui/look.h"
#include "ui/twips.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Builds the main window over a fake media component and a playlist file in the fixture's folder,
// then checks its menus, layout, timers, colours and ways of ending. Each test calls makeWindow()
// with the playlist it needs, and until then m_window must not be used. The exit handler installed
// there only counts, so the exit commands can run without ending the test process. Tests that need
// a certain theme or an odd playlist file set it up before makeWindow(), because the window takes
// both in while it is being built. cleanup() then drops the window, so no state passes from one
// data row to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionAndBorder();
    void menuBarOrder();
    void menuItems_data();
    void menuItems();
    void fileMenuOrder();
    void clearListFollowsEntries_data();
    void clearListFollowsEntries();
    void formLoadAppendsWithoutClearing();
    void formLoadShowsClosePlaylist();
    void controlsInFrontOfPanel();
    void clientAreaSize();
    void timersRunFromCreation();
    void exitCommandsEndEverything_data();
    void exitCommandsEndEverything();
    void exitOnMenuBarActsOnOneClick();
    void helpDoesNothing();
    void shownCentred();
    void listTextReadableOnAnyTheme_data();
    void listTextReadableOnAnyTheme();
    void oddPlaylistIsToldAtStart_data();
    void oddPlaylistIsToldAtStart();
    void labelsReadableOnAnyTheme_data();
    void labelsReadableOnAnyTheme();

private:
    void makeWindow(const QByteArray &songsIni = QByteArray(), bool create = true);
    // Looks up a named part of the current window. It follows m_window, so it is of use only after
    // makeWindow() has run in the same test.
    template <typename T>
    T *part(const char *name) const
    {
        return child<T>(m_window, name);
    }
    WindowFixture m_fixture;
    // Borrowed from the fixture, which owns the window; it is set by makeWindow() and cleared when
    // cleanup() resets the fixture.
    MainWindow *m_window = nullptr;
    // Borrowed as well, and set anew by makeWindow(). Its calls list records what the window asked
    // of the player, in order.
    FakeMediaComponent *m_mp = nullptr;
    // How often the window has called its exit handler since init().
    int m_exits = 0;
};

void TestMainWindow::init()
{
    m_exits = 0;
}

// Qt Test runs this after each data row, also when a check has failed, so a window from a failed
// row does not linger on screen during the next.
void TestMainWindow::cleanup()
{
    m_fixture.reset();
    m_window = nullptr;
}

// With create false no playlist file is written: the window meets either no file or the one the
// test has put at playlistPath() beforehand.
void TestMainWindow::makeWindow(const QByteArray &songsIni, bool create)
{
    m_fixture.make(songsIni, create);
    m_window = m_fixture.window();
    m_mp = m_fixture.media;
    m_window->setExitHandler([this] { ++m_exits; });
}

void TestMainWindow::captionAndBorder()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Music Player"));
    QVERIFY(!m_window->windowIcon().isNull());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes keep the user from resizing the window, which goes with the
    // absent maximise button.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
}

void TestMainWindow::menuBarOrder()
{
    makeWindow();
    QStringList captions;
    for (QAction *a : m_window->menuBar()->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"&File", "&Options", "About&Us", "E&xit"}));
    // With no menu attached, a click on Exit triggers the action itself instead of opening
    // something.
    QCOMPARE(part<QAction>("exitBarAction")->menu(), nullptr);
}

void TestMainWindow::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    // The object name serves as the row's tag too, so a failure report names the action it
    // concerns.
    auto row = [](const char *name, const char *menu, const char *caption, QKeySequence key, bool check) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(menu) << QString::fromLatin1(caption)
                            << key << check;
    };
    row("openAction", "fileMenu", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), false);
    row("deleteAction", "fileMenu", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D), false);
    row("clearListAction", "fileMenu", "Clear List", QKeySequence(Qt::CTRL | Qt::Key_C), false);
    row("stopAction", "fileMenu", "&Stop", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    row("repeatAction", "fileMenu", "&Repeat", QKeySequence(Qt::CTRL | Qt::Key_R), true);
    row("introPlayAction", "optionsMenu", "&Intro Play", QKeySequence(Qt::CTRL | Qt::Key_I), true);
    row("randomPlayAction", "optionsMenu", "&Random Play", QKeySequence(Qt::CTRL | Qt::Key_Z), true);
    row("helpAction", "aboutMenu", "Help", QKeySequence(Qt::Key_F1), false);
    row("aboutAction", "aboutMenu", "About Player", QKeySequence(Qt::CTRL | Qt::Key_F1), false);
    row("exitAction", "aboutMenu", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_Y), false);
}

void TestMainWindow::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    // One entry is needed because Clear List is disabled for an empty playlist, and each row
    // expects its action to be enabled.
    makeWindow("/m/a.mp3\r\n");
    // The name comes from the data row as a QString, so the lookup uses findChild() directly;
    // part() takes a character literal. A wrong name gives null, which the next check catches
    // before it is used.
    auto *action = m_window->findChild<QAction *>(name);
    QVERIFY(action);
    auto *owner = m_window->findChild<QMenu *>(menu);
    QVERIFY(owner);
    QVERIFY(owner->actions().contains(action));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isCheckable(), checkable);
    QVERIFY(!action->isChecked());
    QVERIFY(action->isEnabled());
}

void TestMainWindow::fileMenuOrder()
{
    makeWindow();
    QStringList names;
    // Separators become "-" in the list, so their place among the items is compared along with the
    // order.
    for (QAction *a : part<QMenu>("fileMenu")->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(names, (QStringList{"openAction", "deleteAction", "-", "clearListAction", "stopAction", "repeatAction"}));
    QCOMPARE(part<QAction>("separator")->isSeparator(), true);
    QStringList about;
    for (QAction *a : part<QMenu>("aboutMenu")->actions())
        about << a->objectName();
    QCOMPARE(about, (QStringList{"helpAction", "aboutAction", "exitAction"}));
}

void TestMainWindow::clearListFollowsEntries_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no file") << false << QByteArray() << false;
    QTest::newRow("empty file") << true << QByteArray() << false;
    // A blank line counts as an entry: two bytes, CR LF, are enough to enable Clear List, whereas
    // a file of zero bytes is not.
    QTest::newRow("one blank line") << true << QByteArray("\r\n") << true;
    QTest::newRow("two entries") << true << QByteArray("/a/x.mp3\r\n/y.wav\r\n") << true;
}

void TestMainWindow::clearListFollowsEntries()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);
    makeWindow(content, create);
    QCOMPARE(part<QAction>("clearListAction")->isEnabled(), enabled);
    // The menu item and the entry count are held against the same flag, so one cannot drift from
    // the other.
    QCOMPARE(m_window->session()->entryCount() > 0, enabled);
    QCOMPARE(m_window->session()->selectedRow(), -1);
}

void TestMainWindow::formLoadAppendsWithoutClearing()
{
    makeWindow("C:\\a\\x.mp3\r\n/d/y.wav\r\n");
    // false reads the file again without emptying the list first, so the rows double.
    m_window->session()->reload(false);
    // The second reading numbers its rows from 1 again rather than from 3. The first path holds no
    // forward slash, so it is shown whole, while /d/y.wav is cut to its last part.
    QCOMPARE(listLines(m_window->session()->playlist().rows()), (QStringList{"1:   C:\\a\\x.mp3", "2:   y.wav", "1:   C:\\a\\x.mp3", "2:   y.wav"}));
    // Songs are counted from 0 and, unlike the rows, have not doubled: slot 1 holds the second
    // song and slot 2 is unset, though four rows are shown.
    QCOMPARE(m_window->session()->playlist().songs().at(1), QByteArray("/d/y.wav"));
    QVERIFY(!m_window->session()->playlist().songs().isSet(2));

    // With the file gone, reload(false) adds nothing and the four old rows keep Clear List
    // enabled. reload(true) empties the list first, and then nothing is left to clear.
    QFile::remove(m_fixture.playlistPath());
    m_window->session()->reload(false); // entries already in the list still count
    QVERIFY(part<QAction>("clearListAction")->isEnabled());
    m_window->session()->reload(true);
    QVERIFY(!part<QAction>("clearListAction")->isEnabled());
}

void TestMainWindow::formLoadShowsClosePlaylist()
{
    makeWindow();
    QVERIFY(!part<QLabel>("closePlaylistLabel")->isHidden());
    QVERIFY(part<QLabel>("showPlaylistLabel")->isHidden());
    // The two labels are swapped by hand to give the reload something to put back; otherwise the
    // checks after it would pass without it doing anything.
    part<QLabel>("showPlaylistLabel")->show();
    part<QLabel>("closePlaylistLabel")->hide();
    m_window->session()->reload(false);
    QVERIFY(!part<QLabel>("closePlaylistLabel")->isHidden());
    QVERIFY(part<QLabel>("showPlaylistLabel")->isHidden());
    QVERIFY(part<QLabel>("nowPlayingLabel")->text().isEmpty());
    // Loading a playlist must not touch the player: no file is set and nothing starts.
    QVERIFY(m_mp->calls.isEmpty());
}

void TestMainWindow::controlsInFrontOfPanel()
{
    makeWindow();
    part<QLabel>("showPlaylistLabel")->show(); // both shown: Close Playlist must be the one in front
    QFrame *top = part<QFrame>("panelFrame");
    auto centre = [](QWidget *w) { return w->geometry().center(); };
    // childAt() returns the child in front at a point, so these checks test the stacking order and
    // not just the positions.
    QCOMPARE(top->childAt(centre(part<QLabel>("closePlaylistLabel"))), part<QLabel>("closePlaylistLabel"));
    QCOMPARE(top->childAt(centre(part<QLabel>("addFolderLabel"))), part<QLabel>("addFolderLabel"));
    QCOMPARE(top->childAt(part<QFrame>("divider")->geometry().topLeft()), part<QFrame>("divider"));
    // Close Playlist covers the whole of Show Playlist, so whichever lies in front hides or
    // reveals the other completely.
    QVERIFY(part<QLabel>("closePlaylistLabel")->geometry().contains(part<QLabel>("showPlaylistLabel")->geometry()));
    QVERIFY(part<QWidget>("media")->geometry().contains(part<QLabel>("addFolderLabel")->geometry()));
    // The point lies two pixels inside the media area's corner. childAt() returns the deepest
    // widget there, so a child of the media widget counts as well as the widget itself.
    QVERIFY(part<QWidget>("media")->isAncestorOf(top->childAt(part<QWidget>("media")->geometry().topLeft() + QPoint(2, 2)))
            || top->childAt(part<QWidget>("media")->geometry().topLeft() + QPoint(2, 2)) == part<QWidget>("media"));
    // The list's frame overlaps the top frame's last 15 twips and lies in front.
    QWidget *client = m_window->centralWidget();
    const QPoint overlap(twips(m_window, 2000), twips(m_window, 1327));
    QCOMPARE(client->childAt(overlap), part<QFrame>("listFrame"));
}

void TestMainWindow::clientAreaSize()
{
    makeWindow();
    QWidget *client = m_window->centralWidget();
    // A twip is 1/1440 inch. At 96 dots per inch that makes 15 twips to a pixel, so the client
    // area comes to 318 by 299 pixels.
    QCOMPARE(client->size(), QSize(twips(client, 4770), twips(client, 4485)));
    // Geometry is relative to the parent, the list's frame. At 15 twips to a pixel the view sits
    // at 8,16 and measures 297 by 144.
    QCOMPARE(part<QListView>("playlistView")->geometry(),
             QRect(twips(client, 120), twips(client, 240), twips(client, 4455), twips(client, 2160)));
    QCOMPARE(part<QLabel>("nowPlayingLabel")->parentWidget(), part<QFrame>("captionFrame"));
    QCOMPARE(part<QListView>("playlistView")->parentWidget(), part<QFrame>("listFrame"));
    QCOMPARE(part<QWidget>("media")->parentWidget(), part<QFrame>("panelFrame"));
}

void TestMainWindow::timersRunFromCreation()
{
    makeWindow();
    // Both timers run without a song having been started. Whatever handles their ticks therefore
    // has to cope with an idle player.
    for (QTimer *t : {part<QTimer>("marqueeTimer"), part<QTimer>("introTimer")}) {
        QVERIFY(t->isActive());
        QCOMPARE(t->interval(), 500);
    }
}

void TestMainWindow::exitCommandsEndEverything_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("AboutUs > Exit") << QStringLiteral("exitAction");
    QTest::newRow("Exit on the bar") << QStringLiteral("exitBarAction");
}

void TestMainWindow::exitCommandsEndEverything()
{
    QFETCH(QString, item);
    makeWindow();
    m_window->show();
    // A second top-level window with no tie to the main one, there to show that exiting closes the
    // application's other windows too.
    QWidget other;
    other.show();
    m_window->findChild<QAction *>(item)->trigger();
    QCOMPARE(m_exits, 1);
    // The player is stopped as part of the exit, so sound does not carry on behind windows that
    // have gone.
    QVERIFY(m_mp->calls.contains(QStringLiteral("stop")));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(!part<QTimer>("marqueeTimer")->isActive());
}

void TestMainWindow::exitOnMenuBarActsOnOneClick()
{
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QMenuBar *bar = m_window->menuBar();
    // The click is aimed at the middle of the item as laid out in the bar, which is why the window
    // has to be exposed first.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(part<QAction>("exitBarAction")).center());
    QTRY_COMPARE(m_exits, 1);
    QCOMPARE(QApplication::activePopupWidget(), nullptr); // no menu opened
}

void TestMainWindow::helpDoesNothing()
{
    makeWindow("/m/a.mp3\r\n");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window)); // shortcuts reach the active window only
    QSignalSpy help(part<QAction>("helpAction"), &QAction::triggered);
    // Any dialog or message box that Help opened would be a new top-level widget, so comparing the
    // number before and after reveals it.
    const int windows = int(QApplication::topLevelWidgets().size());
    // The key goes to the list, where the focus normally is, to show that the list does not
    // swallow F1 before the shortcut sees it.
    QTest::keyClick(part<QListView>("playlistView"), Qt::Key_F1);
    QCOMPARE(help.count(), 1); // the key reached Help, and Help does nothing
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(m_exits, 0);
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::listTextReadableOnAnyTheme_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("expectedBase");
    QTest::newRow("light theme keeps its base") << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("cream theme keeps its base") << QColor(255, 250, 235) << QColor(255, 250, 235);
    QTest::newRow("dark theme") << QColor(0x23, 0x26, 0x29) << QColor(Qt::white);
    QTest::newRow("near black") << QColor(0x11, 0x11, 0x11) << QColor(Qt::white);
    // Navy on this grey has a contrast of about 2.5:1 by the WCAG formula, below the 4.5 required,
    // so white is expected in its place; navy on white reaches about 16:1.
    QTest::newRow("mid grey") << QColor(0x60, 0x60, 0x60) << QColor(Qt::white);
}

void TestMainWindow::listTextReadableOnAnyTheme()
{
    QFETCH(QColor, base);
    QFETCH(QColor, expectedBase);
    const QPalette saved = QApplication::palette();
    // The palette belongs to the whole application. The guard puts it back even when a failing
    // check returns early, so later tests do not inherit this theme.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QPalette theme = saved;
    // The theme is in place before makeWindow(), so the window is built under it rather than
    // switched over afterwards.
    theme.setColor(QPalette::Base, base);
    QApplication::setPalette(theme);
    makeWindow("/m/a.mp3\r\n");
    const QPalette list = part<QListView>("playlistView")->palette();
    QCOMPARE(list.color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(list.color(QPalette::Base), expectedBase);
    // 4.5 is the WCAG minimum for text of normal size.
    QVERIFY(contrastRatio(list.color(QPalette::Text), list.color(QPalette::Base)) >= 4.5);
}

void TestMainWindow::labelsReadableOnAnyTheme_data()
{
    // The window and button colours of a theme, its text and its highlight.
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    // True where the theme's background is light enough for the caption to keep its navy; on the
    // dark ones another shade has to take over.
    QTest::addColumn<bool>("navyKept");
    QTest::newRow("light") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black) << QColor(0x30, 0x8c, 0xc6) << true;
    QTest::newRow("Adwaita dark") << QColor(0x35, 0x35, 0x35) << QColor(0xee, 0xee, 0xec) << QColor(0x15, 0x53, 0x9e)
                                  << false;
    QTest::newRow("Breeze dark") << QColor(0x31, 0x36, 0x3b) << QColor(0xfc, 0xfc, 0xfc) << QColor(0x3d, 0xae, 0xe9)
                                 << false;
}

void TestMainWindow::labelsReadableOnAnyTheme()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    QFETCH(bool, navyKept);
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QPalette theme = saved;
    for (auto role : {QPalette::Window, QPalette::Button})
        theme.setColor(role, window);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        theme.setColor(role, text);
    theme.setColor(QPalette::Highlight, highlight);
    QApplication::setPalette(theme);
    makeWindow("/m/a.mp3\r\n");
    // The caption is empty until there is a song, and empty labels are skipped below. The marquee
    // is therefore given one and ticked by hand, without waiting for its 500 ms timer.
    m_fixture.player()->marquee().showSong("/m/a.mp3");
    for (int i = 0; i < 5; ++i)
        m_fixture.player()->marquee().tick();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    int checked = 0;
    for (QLabel *label : m_window->findChildren<QLabel *>()) {
        // Only labels the user can read count. Show Playlist, for one, is hidden after loading and
        // has no background of its own to be judged by.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // What the label stands on: its own fill, or the nearest that fills.
        QWidget *under = label;
        // Ends at the first widget that fills its background, or at the window itself, which has
        // no parent.
        while (under->parentWidget() && !under->autoFillBackground())
            under = under->parentWidget();
        // Each colour is looked up by the widget's own role in its own palette, since a label or
        // frame may have been given colours that differ from the application's.
        const QColor back = under->palette().color(under->backgroundRole());
        const QColor fore = label->palette().color(label->foregroundRole());
        QVERIFY2(contrastRatio(fore, back) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                .arg(label->objectName(), fore.name(), back.name())
                                .arg(contrastRatio(fore, back))));
        ++checked;
    }
    // Without this count the loop could skip every label and the test would still pass. A label
    // added to the window has to be counted here.
    QCOMPARE(checked, 5); // the caption, Close Playlist, Add, and the panel's time and status
    const QColor caption = part<QLabel>("nowPlayingLabel")->palette().color(QPalette::WindowText);
    if (navyKept) {
        QCOMPARE(caption, navy());
    } else {
        QVERIFY(caption != navy());
        // Only the shade may change: the hue stays that of navy, so the caption keeps its
        // character on a dark theme.
        QCOMPARE(caption.hslHue(), navy().hslHue()); // a light blue of the same hue
    }
}

void TestMainWindow::oddPlaylistIsToldAtStart_data()
{
    QTest::addColumn<QString>("kind");
    // Opening a fifo to read normally blocks until something writes to it, and /dev/zero never
    // reaches an end. A plain open-and-read at the start would hang on either one.
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("larger than any playlist") << QStringLiteral("huge");
}

void TestMainWindow::oddPlaylistIsToldAtStart()
{
    // None of these may hang the start or be changed; the user is told.
    QFETCH(QString, kind);
    // The odd file is made before the window, because the playlist is read while the window is
    // being created.
    const QByteArray file = QFile::encodeName(m_fixture.playlistPath());
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
    } else {
        // 200 << 20 is 209,715,200 bytes.
        QFile f(m_fixture.playlistPath()); // sparse: 200 MB that take no room
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(200) << 20));
    }
    struct stat was;
    // lstat() describes a link itself and not its target, so a link replaced by a regular file
    // would show as a change. It also opens nothing, so the fifo cannot block the test.
    QCOMPARE(::lstat(file.constData(), &was), 0);
    // false keeps the fixture from writing a playlist over the file just prepared.
    makeWindow(QByteArray(), false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->session()->entryCount(), 0);
    QMessageBox *box = m_window->findChild<QMessageBox *>();
    QVERIFY(box);
    // The box may exist before it is on screen, so finding it comes first and its appearance is
    // waited for.
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(box->text().contains(QStringLiteral("cannot be read")), qPrintable(box->text()));
    struct stat now;
    QCOMPARE(::lstat(file.constData(), &now), 0);
    // The mode holds the file type as well as the permissions, so a fifo turned into a regular
    // file fails here.
    QCOMPARE(now.st_mode, was.st_mode);
    QCOMPARE(now.st_size, was.st_size);
    box->close();
}

void TestMainWindow::shownCentred()
{
    makeWindow();
    m_window->centreOnScreen();
    // The window is placed first and shown afterwards. Its frame is known only once the window
    // system has exposed it, so the centre is measured last.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const QPoint screenCentre = m_window->screen()->availableGeometry().center();
    const QPoint windowCentre = m_window->frameGeometry().center();
    // The length is the sum of the horizontal and vertical offsets, so 40 pixels cover both
    // together and leave some room for the window manager's frame.
    QVERIFY2((screenCentre - windowCentre).manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(windowCentre.x()).arg(windowCentre.y()).arg(screenCentre.x()).arg(screenCentre.y())));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
