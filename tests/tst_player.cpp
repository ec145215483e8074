/*
 * Checks the main player window from outside: its menus, playlist loading, layout, timers, exit
 * paths, palette and position. Each test builds its window through makeWindow, which writes a
 * playlist file into a temporary folder, then creates the window on a fake media component that
 * records calls. Tests then trigger actions or call window methods and compare the widgets, the
 * shared song table, the recorded calls and an exit counter. Folder, module and window are made
 * fresh per run and torn down in reverse order.
 */
#include "app/module1.h"
#include "app/player.h"
#include "app/look.h"
#include "app/twips.h"
#include "fakemediacomponent.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs each private slot as a test, except init and cleanup, which wrap each run, and the
// _data slots, which supply rows to the test of the same name.
class TestPlayer : public QObject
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

private:
    void makeWindow(const QByteArray &songsIni = QByteArray(), bool create = true);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
    // Passed to the window in makeWindow and never deleted by this class; use it only after
    // makeWindow and before cleanup.
    FakeMediaComponent *m_mp = nullptr;
    // Counts exit handler calls, so a test can go through a whole exit and still inspect the state
    // afterwards.
    int m_exits = 0;
};

void TestPlayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_module = std::make_unique<Module1>();
    m_exits = 0;
}

// The window goes first because it was built with a reference to the module and with the folder's
// path. Destroying the QTemporaryDir then removes the folder and the playlist in it.
void TestPlayer::cleanup()
{
    m_window.reset();
    m_module.reset();
    m_dir.reset();
}

// Passing create as false leaves the folder without a playlist file, which is a different case
// from an existing file of zero bytes.
void TestPlayer::makeWindow(const QByteArray &songsIni, bool create)
{
    // The file must exist before the window does, since construction already loads it: tests read
    // the list rows without calling Form_Load first.
    if (create)
        QVERIFY(writeBytes(PlaylistFile::path(m_dir->path()), songsIni));
    m_mp = new FakeMediaComponent;
    m_window = std::make_unique<player>(*m_module, m_mp, m_dir->path());
    m_window->setExitHandler([this] { ++m_exits; });
}

void TestPlayer::captionAndBorder()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Music Player"));
    QVERIFY(!m_window->windowIcon().isNull());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
}

void TestPlayer::menuBarOrder()
{
    makeWindow();
    QStringList captions;
    for (QAction *a : m_window->menuBar()->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"&File", "&Options", "About&Us", "E&xit"}));
    // With no submenu attached, this entry acts directly when clicked instead of opening a popup.
    QCOMPARE(m_window->ex->menu(), nullptr);
}

// The name column doubles as the row's label in the test output and as the object name by which
// menuItems finds the action.
void TestPlayer::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    auto row = [](const char *name, const char *menu, const char *caption, QKeySequence key, bool check) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(menu) << QString::fromLatin1(caption)
                            << key << check;
    };
    row("open", "file", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), false);
    row("del", "file", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D), false);
    row("clrlist", "file", "Clear List", QKeySequence(Qt::CTRL | Qt::Key_C), false);
    row("stop", "file", "&Stop", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    row("rep", "file", "&Repeat", QKeySequence(Qt::CTRL | Qt::Key_R), true);
    row("ipay", "options", "&Intro Play", QKeySequence(Qt::CTRL | Qt::Key_I), true);
    row("rplay", "options", "&Random Play", QKeySequence(Qt::CTRL | Qt::Key_Z), true);
    row("hlp", "aboutus", "Help", QKeySequence(Qt::Key_F1), false);
    row("abtplay", "aboutus", "About Player", QKeySequence(Qt::CTRL | Qt::Key_F1), false);
    row("ext", "aboutus", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_Y), false);
}

void TestPlayer::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    // One entry is needed because Clear List is disabled on an empty list, which would fail the
    // isEnabled check for the clrlist row.
    makeWindow("/m/a.mp3\r\n");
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

void TestPlayer::fileMenuOrder()
{
    makeWindow();
    QStringList names;
    // Separators are written as "-", so the comparison fixes the separator's place as well as the
    // order of the commands.
    for (QAction *a : m_window->file->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(names, (QStringList{"open", "del", "-", "clrlist", "stop", "rep"}));
    QCOMPARE(m_window->blank->objectName(), QStringLiteral("blank"));
    QStringList about;
    for (QAction *a : m_window->aboutus->actions())
        about << a->objectName();
    QCOMPARE(about, (QStringList{"hlp", "abtplay", "ext"}));
}

void TestPlayer::clearListFollowsEntries_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no file") << false << QByteArray() << false;
    QTest::newRow("empty file") << true << QByteArray() << false;
    // A line ending alone counts as an entry: "\r\n" gives one row and enables Clear List, while a
    // zero-byte file gives none.
    QTest::newRow("one blank line") << true << QByteArray("\r\n") << true;
    QTest::newRow("two entries") << true << QByteArray("/a/x.mp3\r\n/y.wav\r\n") << true;
}

void TestPlayer::clearListFollowsEntries()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);
    makeWindow(content, create);
    QCOMPARE(m_window->clrlist->isEnabled(), enabled);
    QCOMPARE(m_window->slistModel->rowCount() > 0, enabled);
    // Loading selects nothing, even when the list has entries.
    QCOMPARE(m_window->selectedPosition(), -1);
}

void TestPlayer::formLoadAppendsWithoutClearing()
{
    makeWindow("C:\\a\\x.mp3\r\n/d/y.wav\r\n");
    m_window->Form_Load();
    // The second load adds its rows below the first ones and restarts the numbering at 1. A path
    // with forward slashes is cut to its last part, while the backslash path stays whole.
    QCOMPARE(listLines(*m_window->slistModel), (QStringList{"1:   C:\\a\\x.mp3", "2:   y.wav", "1:   C:\\a\\x.mp3", "2:   y.wav"}));
    QCOMPARE(m_module->songs.at(1), QByteArray("/d/y.wav"));
    // The song table counts from 0 and is refilled from the start, so two loads of two songs fill
    // slots 0 and 1 only, although the list now has four rows.
    QVERIFY(!m_module->songs.isSet(2));

    QFile::remove(PlaylistFile::path(m_dir->path()));
    m_window->Form_Load(); // entries already in the list still count
    QVERIFY(m_window->clrlist->isEnabled());
    m_window->clearList();
    m_window->Form_Load();
    QVERIFY(!m_window->clrlist->isEnabled());
}

void TestPlayer::formLoadShowsClosePlaylist()
{
    makeWindow();
    // isHidden is used because the window is never shown here: isVisible would be false for both
    // widgets whatever their own state.
    QVERIFY(!m_window->Label1->isHidden());
    QVERIFY(m_window->plist->isHidden());
    m_window->plist->show();
    m_window->Label1->hide();
    m_window->Form_Load();
    QVERIFY(!m_window->Label1->isHidden());
    QVERIFY(m_window->plist->isHidden());
    QVERIFY(m_window->capt->text().isEmpty());
    // Loading the form must not send anything to the media component.
    QVERIFY(m_mp->calls.isEmpty());
}

void TestPlayer::controlsInFrontOfPanel()
{
    makeWindow();
    m_window->plist->show(); // both shown: Close Playlist must be the one in front
    QFrame *top = m_window->Frame1;
    auto centre = [](QWidget *w) { return w->geometry().center(); };
    // childAt returns the topmost child at a point, so it tests stacking order as well as
    // position.
    QCOMPARE(top->childAt(centre(m_window->Label1)), m_window->Label1);
    QCOMPARE(top->childAt(centre(m_window->Label2)), m_window->Label2);
    QCOMPARE(top->childAt(m_window->Line1->geometry().topLeft()), m_window->Line1);
    QVERIFY(m_window->Label1->geometry().contains(m_window->plist->geometry()));
    QVERIFY(m_window->mp->geometry().contains(m_window->Label2->geometry()));
    // The hit may be a widget nested inside the media component, so either the component itself or
    // a descendant of it is accepted.
    QVERIFY(m_window->mp->isAncestorOf(top->childAt(m_window->mp->geometry().topLeft() + QPoint(2, 2)))
            || top->childAt(m_window->mp->geometry().topLeft() + QPoint(2, 2)) == m_window->mp);
    // The list's frame overlaps the top frame's last 15 twips and lies in front.
    QWidget *client = m_window->centralWidget();
    // At 96 dpi, 15 twips are one pixel, so the probe has to land in a very thin strip; changing
    // either number can miss it.
    const QPoint overlap(twips(m_window.get(), 2000), twips(m_window.get(), 1327));
    QCOMPARE(client->childAt(overlap), m_window->Frame2);
}

void TestPlayer::clientAreaSize()
{
    makeWindow();
    QWidget *client = m_window->centralWidget();
    // At 96 dpi, 4770 by 4485 twips come to 318 by 299 pixels. Converting through the widget keeps
    // the expectation valid at other resolutions.
    QCOMPARE(client->size(), QSize(twips(client, 4770), twips(client, 4485)));
    QCOMPARE(m_window->slist->geometry(),
             QRect(twips(client, 120), twips(client, 240), twips(client, 4455), twips(client, 2160)));
    // Geometry is relative to the parent, so the parents are checked along with the coordinates.
    QCOMPARE(m_window->capt->parentWidget(), m_window->Frame3);
    QCOMPARE(m_window->slist->parentWidget(), m_window->Frame2);
    QCOMPARE(m_window->mp->parentWidget(), m_window->Frame1);
}

void TestPlayer::timersRunFromCreation()
{
    makeWindow();
    // Both timers must already run although the window has not been shown.
    for (QTimer *t : {m_window->Timer1, m_window->Timer2}) {
        QVERIFY(t->isActive());
        QCOMPARE(t->interval(), 500);
    }
}

void TestPlayer::exitCommandsEndEverything_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("ext") << QStringLiteral("ext");
    QTest::newRow("ex") << QStringLiteral("ex");
}

void TestPlayer::exitCommandsEndEverything()
{
    QFETCH(QString, item);
    makeWindow();
    m_window->show();
    // An unrelated top-level window, there to prove that exit closes more than the player's own
    // window.
    QWidget other;
    other.show();
    m_window->findChild<QAction *>(item)->trigger();
    QCOMPARE(m_exits, 1);
    QVERIFY(m_mp->calls.contains(QStringLiteral("stop")));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(!m_window->Timer1->isActive());
}

void TestPlayer::exitOnMenuBarActsOnOneClick()
{
    makeWindow();
    m_window->show();
    // The click needs a menu bar that is laid out on screen, since its target comes from
    // actionGeometry.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QMenuBar *bar = m_window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m_window->ex).center());
    // Polls for a while rather than checking once, so an exit that arrives through the event loop
    // still counts.
    QTRY_COMPARE(m_exits, 1);
    QCOMPARE(QApplication::activePopupWidget(), nullptr); // no menu opened
}

void TestPlayer::helpDoesNothing()
{
    makeWindow("/m/a.mp3\r\n");
    m_window->show();
    // Taken after show, so a difference after the trigger can only come from a window that Help
    // opened or closed.
    const int windows = int(QApplication::topLevelWidgets().size());
    m_window->hlp->trigger();
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
    QVERIFY(m_mp->calls.isEmpty());
    QCOMPARE(m_exits, 0);
    QVERIFY(m_window->isVisible());
}

void TestPlayer::listTextReadableOnAnyTheme_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("expectedBase");
    QTest::newRow("light theme keeps its base") << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("cream theme keeps its base") << QColor(255, 250, 235) << QColor(255, 250, 235);
    QTest::newRow("dark theme") << QColor(0x23, 0x26, 0x29) << QColor(Qt::white);
    QTest::newRow("near black") << QColor(0x11, 0x11, 0x11) << QColor(Qt::white);
    // By the WCAG formula, the navy text on this grey reaches only about 2.5 to 1, below the 4.5
    // required, so white is expected instead.
    QTest::newRow("mid grey") << QColor(0x60, 0x60, 0x60) << QColor(Qt::white);
}

void TestPlayer::listTextReadableOnAnyTheme()
{
    QFETCH(QColor, base);
    QFETCH(QColor, expectedBase);
    const QPalette saved = QApplication::palette();
    // The palette belongs to the whole application, and a failing check returns early; the guard
    // restores it either way, so later tests are unaffected.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QPalette theme = saved;
    theme.setColor(QPalette::Base, base);
    // Set before makeWindow so that the window is built under the tested theme.
    QApplication::setPalette(theme);
    makeWindow("/m/a.mp3\r\n");
    const QPalette list = m_window->slist->palette();
    QCOMPARE(list.color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(list.color(QPalette::Base), expectedBase);
    QVERIFY(contrastRatio(list.color(QPalette::Text), list.color(QPalette::Base)) >= 4.5);
}

void TestPlayer::shownCentred()
{
    makeWindow();
    m_window->centreOnScreen();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QPoint screenCentre = m_window->screen()->availableGeometry().center();
    const QPoint windowCentre = m_window->frameGeometry().center();
    // Allows 40 pixels of horizontal and vertical offset added together: 15 across and 25 down
    // still passes. The window's centre includes its frame, and the screen's excludes reserved
    // areas such as taskbars.
    QVERIFY2((screenCentre - windowCentre).manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(windowCentre.x()).arg(windowCentre.y()).arg(screenCentre.x()).arg(screenCentre.y())));
}

// Supplies main with a QApplication, which widgets need. The moc include below is required because
// the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
