// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/jumptosongwindow.h"
#include "app/playlistactions.h"
#include "app/playlistcontextmenu.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

// The list's context menu, its keys and Jump to Song in the main window,
// and what plays going on through every change of the order.
class TestPlaylistActions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs a slot with this name after each test function and each data row, also when a
    // check has failed, so no window lives on into the next one.
    void cleanup();
    void menuHoldsItsItems();
    void actionGoesInAfterJump();
    void undoNamesItsStep();
    void dropsAndHandInsAreSteps_data();
    void dropsAndHandInsAreSteps();
    void moveKeys_data();
    void moveKeys();
    void jumpEnterStartsAsEnterInTheList();
    void jumpAltEnterOnlySelects();
    void jumpEscapeChangesNothing();
    void jumpSaysWhenNothingMatches();
    void jumpSeesTheListAsItIsNow();
    void playingSongGoesOnThroughChanges();
    void nextSongReadAheadStaysThroughASort();

private:
    void make(const QByteArray &songsIni);
    // This accessor and the two below look the object up anew on each call through the fixture's
    // window, so they are for use between make() and cleanup().
    MainWindow *window() const { return m_fixture.window(); }
    QListView *list() const { return child<QListView>(window(), "playlistView"); }
    PlaylistContextMenu *menu() const { return window()->playlistActions()->contextMenu(); }
    JumpToSongWindow *openJump();
    QStringList texts(const QMenu *menu) const;

    WindowFixture m_fixture;
};

// Rows 0 to 4 of the list, each line ended with CRLF. Tests compare the whole file with these
// bytes, so an undo has to bring back the order, the line ends and the encoded ö exactly. The
// first two names carry words for the search tests to find.
const QByteArray Songs = "/m/Help! - The Beatles.mp3\r\n/m/Joga - Björk.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n";

void TestPlaylistActions::cleanup()
{
    m_fixture.reset();
}

// Leaves the window shown, exposed and active with the focus in the list. QTest hands a key to the
// widget it is given, but a shortcut such as Ctrl+J fires only in the active window, so the
// activation has to come before any keyClick().
void TestPlaylistActions::make(const QByteArray &songsIni)
{
    m_fixture.make(songsIni);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    list()->setFocus();
}

// A separator has no text of its own to compare, so it is written as "-" and its position can be
// checked along with the items.
QStringList TestPlaylistActions::texts(const QMenu *menu) const
{
    QStringList shown;
    for (const QAction *action : menu->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return shown;
}

// Goes through the real shortcut rather than calling the window directly, so each jump test also
// covers Ctrl+J reaching the list. The result may be null, which is why the callers check it
// before they type into its search field.
JumpToSongWindow *TestPlaylistActions::openJump()
{
    QTest::keyClick(list(), Qt::Key_J, Qt::ControlModifier);
    JumpToSongWindow *jump = window()->playlistActions()->jumpWindow();
    if (jump)
        (void)QTest::qWaitForWindowExposed(jump);
    return jump;
}

void TestPlaylistActions::menuHoldsItsItems()
{
    make(Songs);
    // The inner parentheses keep the commas of the braced list from being read as further macro
    // arguments. The comparison is exact, so a new, renamed or moved item has to be entered here
    // too.
    QCOMPARE(texts(menu()), (QStringList{"Jump to Song…", "Add &Location…", "Sort by", "Reverse Order", "Shuffle List",
                                         "Remove Duplicates", "Remove Missing Files", "-", "Undo", "Redo"}));
    QCOMPARE(texts(menu()->sortMenu()),
             (QStringList{"Title", "Artist", "Album", "Track Number", "File Name", "Path"}));
    QCOMPARE(menu()->jumpAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    QCOMPARE(menu()->undoAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    QCOMPARE(menu()->redoAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace));
    QVERIFY(!menu()->undoAction()->isEnabled());
    QVERIFY(!menu()->redoAction()->isEnabled());
    // The casts give both pointers one type, which a braced list in a range-for needs.
    for (const QMenu *m : {static_cast<const QMenu *>(menu()), static_cast<const QMenu *>(menu()->sortMenu())})
        QVERIFY(!m->accessibleName().isEmpty());
}

// Uses a menu that no main window has filled: it has no location item, so the inserted action
// stands directly between Jump to Song and Sort by.
void TestPlaylistActions::actionGoesInAfterJump()
{
    PlaylistContextMenu menu;
    // The menu is the parent and deletes the action with itself.
    auto *added = new QAction(QStringLiteral("Something Else…"), &menu);
    menu.insertAfterJump(added);
    QCOMPARE(texts(&menu).mid(0, 3), (QStringList{"Jump to Song…", "Something Else…", "Sort by"}));
}

// Follows one delete through undo and redo: 5 entries become 4, then 5 again, then 4. The name of
// the step moves from the undo item to the redo item and back, and with a single step made, undo
// is disabled once that step is taken back.
void TestPlaylistActions::undoNamesItsStep()
{
    make(Songs);
    window()->session()->selectRow(1);
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(menu()->undoAction()->text(), QStringLiteral("Undo Delete"));
    QVERIFY(menu()->undoAction()->isEnabled());
    QTest::keyClick(list(), Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(readBytes(m_fixture.playlistPath()), Songs);
    QCOMPARE(menu()->redoAction()->text(), QStringLiteral("Redo Delete"));
    QVERIFY(!menu()->undoAction()->isEnabled());
    QTest::keyClick(list(), Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(m_fixture.listLines().size(), 4);
    QCOMPARE(menu()->undoAction()->text(), QStringLiteral("Undo Delete"));
}

void TestPlaylistActions::dropsAndHandInsAreSteps_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("a drop") << true << QStringLiteral("Undo Drop");
    QTest::newRow("songs handed in") << false << QStringLiteral("Undo Add Songs");
}

// Both ways in add one song to the five, and each must count as a single step under its own name,
// so one undo is enough to bring the file back byte for byte.
void TestPlaylistActions::dropsAndHandInsAreSteps()
{
    QFETCH(bool, dropped);
    QFETCH(QString, undoText);
    make(Songs);
    // The song is really written to disk, next to the playlist, before its path is passed on.
    const QString song = QFileInfo(m_fixture.playlistPath()).absolutePath() + QStringLiteral("/new.wav");
    QVERIFY(writeBytes(song, "x"));
    if (dropped)
        m_fixture.player()->addDropped({QFile::encodeName(song)});
    else
        m_fixture.player()->playHandedIn({QFile::encodeName(song)});
    QCOMPARE(m_fixture.listLines().size(), 6);
    QCOMPARE(menu()->undoAction()->text(), undoText);
    menu()->undoAction()->trigger();
    QCOMPARE(readBytes(m_fixture.playlistPath()), Songs);
}

void TestPlaylistActions::moveKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("times");
    // Rows count from 0, so entry 2 starts at row 1: two moves down give 1 + 2 = 3, one move up
    // gives 0, and End gives 4, the last of five rows.
    QTest::addColumn<int>("row"); // where entry 2 (/m/Joga…) goes
    QTest::newRow("Ctrl+Shift+Down twice") << int(Qt::Key_Down) << 2 << 3;
    QTest::newRow("Ctrl+Shift+Up") << int(Qt::Key_Up) << 1 << 0;
    QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << 1 << 0;
    QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << 1 << 4;
}

// Checks the file, the session and the view separately, since the moved entry must be found at the
// same row in all three. If the selection did not travel with the entry, the second press of
// "Ctrl+Shift+Down twice" would move another song.
void TestPlaylistActions::moveKeys()
{
    QFETCH(int, key);
    QFETCH(int, times);
    QFETCH(int, row);
    make(Songs);
    window()->session()->selectRow(1);
    for (int i = 0; i < times; ++i)
        QTest::keyClick(list(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
    const std::vector<QByteArray> lines = PlaylistStore::splitLines(readBytes(m_fixture.playlistPath()), 10);
    QCOMPARE(lines.size(), size_t(5));
    QCOMPARE(lines[size_t(row)], QByteArray("/m/Joga - Björk.mp3"));
    QCOMPARE(window()->session()->selectedRow(), row);
    QCOMPARE(list()->currentIndex().row(), row);
}

// Typing filters the list and Enter plays the match, with the same three calls in the same order
// as the log below. The jump window closes and the session's selection goes to the song's row in
// the full list.
void TestPlaylistActions::jumpEnterStartsAsEnterInTheList()
{
    make(Songs);
    m_fixture.media->logReads = true; // Enter reads the name back before it plays
    JumpToSongWindow *jump = openJump();
    QVERIFY(jump && jump->isVisible());
    QCOMPARE(jump->windowTitle(), QStringLiteral("Jump to Song"));
    QVERIFY(jump->searchField()->hasFocus());
    // Two words separated by a space both have to be found, in any case and not side by side:
    // "help" and "beatles" meet only in row 0.
    QTest::keyClicks(jump->searchField(), QStringLiteral("help beatles"));
    QCOMPARE(jump->matches(), std::vector<int>{0});
    QTest::keyClick(jump->searchField(), Qt::Key_Return);
    QVERIFY(!jump->isVisible());
    QCOMPARE(window()->session()->selectedRow(), 0);
    QCOMPARE(m_fixture.media->calls,
             (QStringList{"setFileName(/m/Help! - The Beatles.mp3)", "fileName", "play"}));
}

// Down is sent to the search field, so the matches can be walked through without leaving it.
// Alt+Enter then moves the selection to row 1 and must not reach the media component at all.
void TestPlaylistActions::jumpAltEnterOnlySelects()
{
    make(Songs);
    JumpToSongWindow *jump = openJump();
    QVERIFY(jump);
    QTest::keyClicks(jump->searchField(), QStringLiteral("m"));
    QTest::keyClick(jump->searchField(), Qt::Key_Down);
    QTest::keyClick(jump->searchField(), Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(window()->session()->selectedRow(), 1);
    QVERIFY(m_fixture.media->calls.isEmpty());
}

// Row 3 is selected first so that a search which matches row 1 would show up as a changed
// selection if Escape let it through.
void TestPlaylistActions::jumpEscapeChangesNothing()
{
    make(Songs);
    window()->session()->selectRow(3);
    JumpToSongWindow *jump = openJump();
    QVERIFY(jump);
    // Typed without the umlaut, yet it must find "Björk".
    QTest::keyClicks(jump->searchField(), QStringLiteral("bjork"));
    QCOMPARE(jump->matches(), std::vector<int>{1});
    QTest::keyClick(jump->searchField(), Qt::Key_Escape);
    QVERIFY(!jump->isVisible());
    QCOMPARE(window()->session()->selectedRow(), 3);
    QVERIFY(m_fixture.media->calls.isEmpty());
    QCOMPARE(readBytes(m_fixture.playlistPath()), Songs);
}

void TestPlaylistActions::jumpSaysWhenNothingMatches()
{
    make(Songs);
    JumpToSongWindow *jump = openJump();
    QVERIFY(jump);
    auto *nothing = child<QLabel>(jump, "jumpNothing");
    // isVisible() is true only while the label's window is shown as well, so both this check and
    // the one after typing need the jump window open.
    QVERIFY(!nothing->isVisible());
    QTest::keyClicks(jump->searchField(), QStringLiteral("zappa"));
    QVERIFY(nothing->isVisible());
    QCOMPARE(nothing->text(), QStringLiteral("No song matches."));
    // With no match there is nothing to start, so Enter must leave the component untouched.
    QTest::keyClick(jump->searchField(), Qt::Key_Return);
    QVERIFY(m_fixture.media->calls.isEmpty());
}

// Opens the window, closes it, changes the order and opens it again. Stale matches would still
// give row 0 for the Beatles song, which Ctrl+Shift+End has meanwhile moved to row 4.
void TestPlaylistActions::jumpSeesTheListAsItIsNow()
{
    make(Songs);
    JumpToSongWindow *jump = openJump();
    QVERIFY(jump);
    QTest::keyClick(jump->searchField(), Qt::Key_Escape);
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    window()->session()->selectRow(0);
    QTest::keyClick(list(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window()->session()->selectedRow(), 4);
    // The same window object is used again, so its old search text has to be cleared on opening.
    QCOMPARE(openJump(), jump);
    QVERIFY(jump->isVisible());
    QVERIFY(jump->searchField()->text().isEmpty());
    QTest::keyClicks(jump->searchField(), QStringLiteral("beatles"));
    QCOMPARE(jump->matches(), std::vector<int>{4});
}

// Moves, sorts and undoes around the playing song. Only what comes next may change: the
// component's call log must stay empty, as a new setFileName or play would break into the song.
void TestPlaylistActions::playingSongGoesOnThroughChanges()
{
    make(Songs);
    window()->session()->selectRow(1);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    // Drops the calls made by the start itself, so that whatever is logged at the end comes from
    // the changes of the order.
    m_fixture.media->calls.clear();
    // value(0) gives a default value when nothing is queued, so an empty queue fails the
    // comparison instead of reading out of range.
    QCOMPARE(m_fixture.media->upcoming.value(0), QByteArray("/m/c.mp3"));
    // Moved below the next: what follows it is counted from its new place.
    QTest::keyClick(list(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    // The order is now Help, c, Joga, d, e, so d follows the playing song.
    QCOMPARE(m_fixture.media->upcoming.value(0), QByteArray("/m/d.mp3"));
    m_fixture.player()->arranger().sort(SortField::Path, {});
    QCOMPARE(window()->session()->songs().at(window()->session()->selectedRow()), QByteArray("/m/Joga - Björk.mp3"));
    // Undo goes backwards: the first press takes back the sort, the second the move, after which c
    // is next again.
    QTest::keyClick(list(), Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(list(), Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(readBytes(m_fixture.playlistPath()), Songs);
    QCOMPARE(window()->session()->selectedRow(), 1);
    QCOMPARE(m_fixture.media->upcoming.value(0), QByteArray("/m/c.mp3"));
    QVERIFY2(m_fixture.media->calls.isEmpty(), qPrintable(m_fixture.media->calls.join(QLatin1Char(' '))));
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/m/Joga - Björk.mp3"));
}

void TestPlaylistActions::nextSongReadAheadStaysThroughASort()
{
    // a plays with b after it; sorted, b still follows a, two rows up: what
    // was read ahead of it stays wanted, and its new row is selected when
    // it is heard.
    make("/m/e\r\n/m/a\r\n/m/b\r\n/m/c\r\n/m/d\r\n");
    window()->session()->selectRow(1);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    const UpcomingSong next = m_fixture.media->sequence.value(0);
    QCOMPARE(next.path, QByteArray("/m/b"));
    m_fixture.player()->arranger().sort(SortField::Path, {});
    QCOMPARE(window()->session()->selectedRow(), 0);
    // b was read ahead at row 2 and is at row 1 now. The comparison below still holds, so the row
    // does not count when two upcoming songs are compared.
    QCOMPARE(m_fixture.media->sequence.value(0).row, 1);
    QVERIFY(m_fixture.media->sequence.value(0) == next); // the same song of the same change
    m_fixture.media->sequence[0] = next; // the engine holds it as it was read ahead, at row 2
    m_fixture.media->goOnToNext();
    // In the sorted list the old row 2 holds c. Selecting row 1 shows that the song is looked up
    // where it is now and not by the row it was read ahead with.
    QCOMPARE(window()->session()->selectedRow(), 1);
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/m/b"));
}

// Creates the QApplication that the widgets need. The .moc include has to follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPlaylistActions)
#include "tst_playlistactions.moc"
