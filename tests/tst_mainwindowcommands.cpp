// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeopendialog.h"
#include "app/player.h"
#include "playback/playbackcontroller.h"
#include "playlist/playlisteditor.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>

// The commands as the user reaches them in the whole window: menu items,
// shortcuts, keys and clicks in the list, and what each leaves on screen.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openPlaysTheSong();
    void openTakesTitleFromComponent();
    void openCancelled();
    void failedOpenLeavesPlaybackAlone();
    void oneBoxForOneFailure_data();
    void oneBoxForOneFailure();
    void deleteReachedByShortcutAndKey();
    void deleteLeavesPlaybackAlone();
    void deleteOnlyEntryDisablesClearList();
    void clearListLeavesPlaybackAlone();
    void clearListShortcutOnlyWhileEntries();
    void keysActOnRelease();
    void strayReleasesDoNothing_data();
    void strayReleasesDoNothing();
    void onlyLeftDoubleClickPlays();
    void checkMarksFollowTheModes();
    void handInsInARow_data();
    void handInsInARow();
    void dropsAddWhatOpenWould_data();
    void dropsAddWhatOpenWould();

private:
    void make(const QByteArray &songsIni, bool create = true);
    MainWindow *window() const { return m_fixture.window(); }
    QListView *list() const { return child<QListView>(window(), "playlistView"); }
    QString caption() const { return child<QLabel>(window(), "nowPlayingLabel")->text(); }
    QAction *action(const char *name) const { return child<QAction>(window(), name); }
    void showAndFocusList();
    WindowFixture m_fixture;
    // The path the fake dialog answers with. The dialog holds a pointer to it, so a test can set
    // it after make(); left empty it stands for a cancelled dialog.
    QString m_answer;
    // Filled in by the fake dialog with the file filter it was asked to show.
    QString m_filterSeen;
};

// Five names that differ in one letter, so the song in a recorded call tells which row was used:
// row 0 is a.mp3 and row 2 is c.mp3.
const QByteArray FiveSongs = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n";

// Clearing the answer makes "cancelled" the starting point, so a path left by an earlier test
// cannot be opened by mistake.
void TestMainWindowCommands::init()
{
    m_answer.clear();
    m_filterSeen.clear();
}

void TestMainWindowCommands::cleanup()
{
    m_fixture.reset();
}

// Builds the window and then hands its editor a fake dialog in place of the one it has, so Open
// returns at once instead of waiting for a user. The editor takes ownership of the fake, which
// points back at this object's two strings.
void TestMainWindowCommands::make(const QByteArray &songsIni, bool create)
{
    m_fixture.make(songsIni, create);
    window()->editor()->setDialog(std::make_unique<FakeOpenDialog>(&m_answer, &m_filterSeen));
}

// Brings the window up for tests that send keys: shortcuts need an active window, and the list
// needs the focus. A failed check in here returns from this helper only, and the calling test
// continues.
void TestMainWindowCommands::showAndFocusList()
{
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    list()->setFocus();
}

void TestMainWindowCommands::openPlaysTheSong()
{
    // There is no playlist file yet, so Open has to create it as well as add to it.
    make(QByteArray(), false);
    m_answer = QStringLiteral("/music/Song One.mp3");
    action("openAction")->trigger();
    QCOMPARE(m_filterSeen, OpenFilter);
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/music/Song One.mp3\r\n"));
    QCOMPARE(m_fixture.listLines(), QStringList{"1:   Song One.mp3"});
    // The opened song plays without its row being selected, unlike a song dropped into an empty
    // player, which does become the selected row.
    QCOMPARE(window()->session()->selectedRow(), -1);
    // The file is set before play is called, and nothing else is asked of the player, such as a
    // stop in between.
    QCOMPARE(m_fixture.media->calls, (QStringList{"setFileName(/music/Song One.mp3)", "play"}));
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/music/Song One.mp3"));
    QCOMPARE(caption(), QStringLiteral("Song One.mp3"));
    QCOMPARE(m_fixture.player()->marquee().text(), QStringLiteral("Playing Song Title:Song One.mp3"));
    QVERIFY(action("clearListAction")->isEnabled());
}

void TestMainWindowCommands::openTakesTitleFromComponent()
{
    make(QByteArray());
    // The fake now reports a different file from the one it is given. The playlist keeps the path
    // that was chosen, while the current file and the caption follow what the component reports.
    m_fixture.media->reportAs = "/resolved/Real Name.wav";
    m_answer = QStringLiteral("/m/link.wav");
    action("openAction")->trigger();
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/link.wav\r\n"));
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/resolved/Real Name.wav"));
    QCOMPARE(caption(), QStringLiteral("Real Name.wav"));
}

void TestMainWindowCommands::openCancelled()
{
    make("/m/a.mp3\r\n");
    window()->session()->selectRow(0);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    const QString shown = caption();
    // Emptied so that the calls made by starting the song are not mixed up with what the cancelled
    // Open does.
    m_fixture.media->calls.clear();
    action("openAction")->trigger();
    // Cancelling still hands the component an empty name, and the current file becomes empty with
    // it. The caption, the marquee and the playlist keep what they had, so the screen goes on
    // naming the earlier song.
    QCOMPARE(m_fixture.media->calls, QStringList{"setFileName()"});
    QVERIFY(window()->playback()->currentFile().isEmpty());
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/a.mp3\r\n"));
    QCOMPARE(m_fixture.listLines(), QStringList{"1:   a.mp3"});
    QCOMPARE(window()->session()->selectedRow(), 0);
    QCOMPARE(caption(), shown);
    QCOMPARE(m_fixture.player()->marquee().text(), QStringLiteral("Playing Song Title:a.mp3"));
}

void TestMainWindowCommands::failedOpenLeavesPlaybackAlone()
{
    make("/m/A\r\n");
    window()->session()->selectRow(0);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    // One tick brings the caption to a state worth comparing before it is saved in shown.
    m_fixture.player()->marquee().tick();
    const QString shown = caption();
    m_fixture.media->calls.clear();
    QSignalSpy messages(window()->editor(), &PlaylistEditor::message);
    // A folder sitting at this name prevents a file from being created there, which makes the
    // editor's change to the playlist fail.
    QVERIFY(QDir(m_fixture.folder()).mkdir(QStringLiteral("songstemp.ini")));
    m_answer = QStringLiteral("/m/New.mp3");
    action("openAction")->trigger();
    QCOMPARE(messages.count(), 1);
    // The list is changed before the player is touched, so when the change fails there is no
    // setFileName() to undo and the old song simply goes on.
    QVERIFY2(m_fixture.media->calls.isEmpty(), qPrintable(m_fixture.media->calls.join(QLatin1Char(','))));
    QCOMPARE(m_fixture.media->fileName(), QByteArray("/m/A"));
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/m/A"));
    QCOMPARE(caption(), shown);
    QCOMPARE(m_fixture.player()->marquee().text(), QStringLiteral("Playing Song Title:A"));
}

void TestMainWindowCommands::oneBoxForOneFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << QStringLiteral("open");
    QTest::newRow("clear list") << QStringLiteral("clear");
    QTest::newRow("folder ok") << QStringLiteral("folder");
    QTest::newRow("files from outside") << QStringLiteral("paths");
}

void TestMainWindowCommands::oneBoxForOneFailure()
{
    // A songs.ini that cannot be read fails the change and the reload after
    // it: the user is told once.
    QFETCH(QString, command);
    // A folder under the playlist's name exists but cannot be read as a file, which is the failure
    // wanted here.
    QVERIFY(QDir(m_fixture.folder()).mkdir(QStringLiteral("songs.ini")));
    const QString songs = m_fixture.folder() + QStringLiteral("/songs");
    QVERIFY(QDir().mkdir(songs));
    QVERIFY(writeBytes(songs + QStringLiteral("/a.mp3"), "x"));
    make(QByteArray(), false);
    // Starting up has already put up a box about the same file. It is removed so that the count
    // below covers the command alone.
    qDeleteAll(window()->findChildren<QMessageBox *>()); // the start's own
    m_answer = songs + QStringLiteral("/a.mp3");
    // Clear is called on the editor directly: with no entries its menu item is disabled, and
    // triggering a disabled action does nothing.
    if (command == QLatin1String("open"))
        action("openAction")->trigger();
    else if (command == QLatin1String("clear"))
        window()->editor()->clearPlaylist();
    else if (command == QLatin1String("folder"))
        window()->editor()->addFolder(QFile::encodeName(songs));
    else
        m_fixture.player()->playHandedIn({QFile::encodeName(m_answer)});
    const QList<QMessageBox *> boxes = window()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first()->text().contains(QStringLiteral("cannot be read")), qPrintable(boxes.first()->text()));
    // The song could not be added to the list, so it is not played either.
    QVERIFY(m_fixture.media->calls.isEmpty());
}

void TestMainWindowCommands::deleteReachedByShortcutAndKey()
{
    make("/m/A\r\n/m/B\r\n/m/C\r\n");
    showAndFocusList();
    window()->session()->selectRow(0);
    // Deleting row 0 of A, B, C leaves B, C with row 1 selected, which is C. The Delete key then
    // removes C, and the selection falls back to row 0, the last one left.
    QTest::keyClick(list(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/B\r\n/m/C\r\n"));
    QCOMPARE(window()->session()->selectedRow(), 1);
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/B\r\n"));
    QCOMPARE(window()->session()->selectedRow(), 0);
}

void TestMainWindowCommands::deleteLeavesPlaybackAlone()
{
    make("/m/A\r\n/m/B\r\n");
    window()->session()->selectRow(0);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    m_fixture.media->calls.clear();
    action("deleteAction")->trigger();
    // Deleting the entry of the song being played changes the list and nothing else: no stop, and
    // the current file, marquee and caption still name A.
    QVERIFY(m_fixture.media->calls.isEmpty());
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/m/A"));
    QCOMPARE(m_fixture.player()->marquee().text(), QStringLiteral("Playing Song Title:A"));
    QCOMPARE(caption(), QStringLiteral("A"));
}

void TestMainWindowCommands::deleteOnlyEntryDisablesClearList()
{
    // The line has no ending, and it still counts as one entry that can be selected and deleted.
    make("/m/only.mp3");
    window()->session()->selectRow(0);
    action("deleteAction")->trigger();
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray());
    QCOMPARE(window()->session()->entryCount(), 0);
    QCOMPARE(window()->session()->selectedRow(), -1);
    QVERIFY(!action("clearListAction")->isEnabled());
}

void TestMainWindowCommands::clearListLeavesPlaybackAlone()
{
    make("/m/A\r\n/m/B\r\n");
    window()->session()->selectRow(1);
    window()->playback()->startSong(PlaybackController::Caller::DoubleClick);
    m_fixture.media->calls.clear();
    action("clearListAction")->trigger();
    // Clearing removes the playlist file itself, whereas deleting entries one at a time rewrites
    // it.
    QVERIFY(!QFile::exists(m_fixture.playlistPath()));
    QCOMPARE(window()->session()->entryCount(), 0);
    QVERIFY(!action("clearListAction")->isEnabled());
    QVERIFY(m_fixture.media->calls.isEmpty());
    // The song goes on although no row stands for it any more, so the current file must not be
    // looked up through the list.
    QCOMPARE(window()->playback()->currentFile(), QByteArray("/m/B"));
}

void TestMainWindowCommands::clearListShortcutOnlyWhileEntries()
{
    make(QByteArray());
    showAndFocusList();
    // A file written behind the empty list's back: Ctrl+C must not touch it.
    QVERIFY(writeBytes(m_fixture.playlistPath(), "/m/A\r\n"));
    // Clear List is disabled while the list is empty, and its shortcut goes with it. If it did
    // fire, the file just written would be lost.
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QFile::exists(m_fixture.playlistPath()));

    // true empties the list and reads the file, so the entry becomes known and the same key now
    // clears it.
    window()->session()->reload(true);
    QVERIFY(action("clearListAction")->isEnabled());
    window()->session()->selectRow(0);
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QFile::exists(m_fixture.playlistPath()));
    QCOMPARE(window()->session()->entryCount(), 0);
}

void TestMainWindowCommands::keysActOnRelease()
{
    make(FiveSongs);
    FakeMediaComponent *mp = m_fixture.media;
    window()->session()->selectRow(2);
    // Created after make(), so the first loading of the list is not among the counted signals.
    QSignalSpy deletes(window()->session(), &PlaylistSession::loaded); // a delete reloads the list
    QTest::keyPress(list(), Qt::Key_Return);
    QVERIFY(mp->calls.isEmpty());
    // The release carries Shift although the press did not, and it still plays: the modifier is
    // not part of the rule.
    QTest::keyRelease(list(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(mp->calls, (QStringList{"setFileName(/m/c.mp3)", "play"}));
    mp->calls.clear();

    // The last argument marks the event as auto-repeat. Holding a key down sends such releases
    // over and over, and acting on them would restart the song each time.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list(), &repeat);
    QTest::keyRelease(list(), Qt::Key_A);
    QTest::keyRelease(list(), Qt::Key_Space);
    QVERIFY(mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // Delete too waits for its release, so the count is still 0 after the press and 1 after
    // letting go, with Ctrl held throughout.
    QTest::keyPress(list(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(deletes.count(), 0);
    QTest::keyRelease(list(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(deletes.count(), 1);
    QTest::keyPress(list(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(list(), Qt::Key_Enter, Qt::KeypadModifier);
    // The calls were cleared after the first play, so exactly one means that the keypad's Enter
    // played and the delete before it did not.
    QCOMPARE(mp->calls.count(QStringLiteral("play")), 1);
}

void TestMainWindowCommands::strayReleasesDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    QTest::newRow("delete") << int(Qt::Key_Delete);
}

void TestMainWindowCommands::strayReleasesDoNothing()
{
    // The press closed a message box (or chose a menu item); the release
    // then lands in the list, which has the focus again.
    QFETCH(int, key);
    make(FiveSongs);
    FakeMediaComponent *mp = m_fixture.media;
    window()->session()->selectRow(2);
    QSignalSpy deletes(window()->session(), &PlaylistSession::loaded); // a delete reloads the list
    // Lives on the stack with the window as its parent. It is destroyed when the test returns,
    // before cleanup() deletes the window, so it is not deleted twice.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, window());
    box.show();
    // The press goes to the box and the release to the list, just as when a box closes on the
    // press and hands back the focus.
    QTest::keyPress(&box, Qt::Key(key));
    QTest::keyRelease(list(), Qt::Key(key));
    QTest::keyRelease(list(), Qt::Key(key)); // no press in between either
    QVERIFY(mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // A press of another key in the list does not make the release count.
    QTest::keyPress(list(), Qt::Key_Down);
    QTest::keyRelease(list(), Qt::Key(key));
    QVERIFY(mp->calls.isEmpty());
    QCOMPARE(deletes.count(), 0);

    // The list still answers a key pressed and let go in it.
    QTest::keyClick(list(), Qt::Key(key));
    // Both counts are brought to 0 or 1: Delete must reload the list once and leave the player
    // alone, while the two Enter keys must reach the player and delete nothing.
    QCOMPARE(mp->calls.isEmpty() ? 0 : 1, key == Qt::Key_Delete ? 0 : 1);
    QCOMPARE(deletes.count(), key == Qt::Key_Delete ? 1 : 0);
}

void TestMainWindowCommands::onlyLeftDoubleClickPlays()
{
    make(FiveSongs);
    FakeMediaComponent *mp = m_fixture.media;
    // An item view receives its mouse events on the viewport, and the rectangle of a row is given
    // in the viewport's coordinates.
    QWidget *viewport = list()->viewport();
    const QPoint row0 = list()->visualRect(list()->model()->index(0, 0)).center();
    // A single click may select the row but must not play it, so the first call recorded should
    // come from the left double click further down.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row0);
    QTest::mouseDClick(viewport, Qt::RightButton, {}, row0);
    QTest::mouseDClick(viewport, Qt::MiddleButton, {}, row0);
    QVERIFY2(mp->calls.isEmpty(), qPrintable(mp->calls.join(QLatin1Char(','))));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row0);
    QCOMPARE(mp->calls, (QStringList{"setFileName(/m/a.mp3)", "play"}));
}

void TestMainWindowCommands::checkMarksFollowTheModes()
{
    make(FiveSongs);
    QAction *repeat = action("repeatAction");
    QAction *intro = action("introPlayAction");
    QAction *random = action("randomPlayAction");
    // Reads the three marks afresh at each call, in the order repeat, intro, random.
    auto marks = [&] { return QList<bool>{repeat->isChecked(), intro->isChecked(), random->isChecked()}; };
    random->trigger();
    QCOMPARE(marks(), (QList<bool>{false, false, true}));
    intro->trigger(); // clears Random's mark, not its mode
    QCOMPARE(marks(), (QList<bool>{false, true, false}));
    QVERIFY(window()->playback()->modes().random);
    // Repeat and Intro Play can be marked together, unlike Intro Play and Random Play, where
    // marking one took the mark from the other.
    repeat->trigger();
    QCOMPARE(marks(), (QList<bool>{true, true, false}));
    repeat->trigger();
    intro->trigger();
    QCOMPARE(marks(), (QList<bool>{false, false, false}));
    // The marks kept by the controller are separate from its modes, which is how Random stays in
    // force above with no mark. A default PlayModes has each mark off.
    QCOMPARE(window()->playback()->checkMarks(), PlayModes{});
}

void TestMainWindowCommands::dropsAddWhatOpenWould_data()
{
    QTest::addColumn<QByteArray>("songsIni");
    QTest::newRow("a listed player: nothing plays") << QByteArray("/m/A\r\n");
    QTest::newRow("an empty player: the first dropped plays") << QByteArray();
}

void TestMainWindowCommands::dropsAddWhatOpenWould()
{
    QFETCH(QByteArray, songsIni);
    make(songsIni);
    const QString x = m_fixture.folder() + QStringLiteral("/x.mp3");
    const QString y = m_fixture.folder() + QStringLiteral("/y.wav");
    QVERIFY(writeBytes(x, "x"));
    QVERIFY(writeBytes(y, "y"));
    QWidget *viewport = list()->viewport();
    // Sends what a real drag would: an enter event, and the drop only if the enter was accepted.
    // It returns whether the last event sent was accepted. The events merely point to the mime
    // data, so data has to outlive them both.
    auto offer = [&](const QList<QUrl> &urls, bool drop) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        bool accepted = enter.isAccepted();
        if (accepted && drop) {
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &dropped);
            accepted = dropped.isAccepted();
        }
        return accepted;
    };
    // Refused: neither local nor a station, not there, a station with no host, or mixed with such.
    QVERIFY(!offer({QUrl(QStringLiteral("ftp://example.org/song.mp3"))}, true));
    QVERIFY(!offer({QUrl::fromLocalFile(m_fixture.folder() + QStringLiteral("/gone.mp3"))}, true));
    QVERIFY(!offer({QUrl(QStringLiteral("http:///live"))}, true));
    // One unusable item refuses the whole drop, the good file with it, so a drop is never taken in
    // part.
    QVERIFY(!offer({QUrl::fromLocalFile(x), QUrl(QStringLiteral("ftp://example.org/b.mp3"))}, true));
    // The file is compared byte for byte after the four refusals, to show that none of them added
    // an entry.
    QCOMPARE(readBytes(m_fixture.playlistPath()), songsIni);
    // Taken, in the dropped order.
    QVERIFY(offer({QUrl::fromLocalFile(y), QUrl::fromLocalFile(x)}, true));
    if (!songsIni.isEmpty()) {
        QCOMPARE(m_fixture.listLines(), (QStringList{"1:   A", "2:   y.wav", "3:   x.mp3"}));
        // With an entry already there, the drop only adds and the player stays idle, even though
        // nothing was playing.
        QVERIFY(m_fixture.media->calls.isEmpty());
        return;
    }
    // Nothing else could be meant: the first of them starts, and the rest follows it.
    QCOMPARE(m_fixture.listLines(), (QStringList{"1:   y.wav", "2:   x.mp3"}));
    QCOMPARE(m_fixture.media->calls, (QStringList{QStringLiteral("setFileName(%1)").arg(y), "play"}));
    QCOMPARE(window()->session()->selectedRow(), 0);
    // Once something plays, a drop only adds.
    m_fixture.media->calls.clear();
    QVERIFY(offer({QUrl::fromLocalFile(x)}, true));
    QVERIFY(m_fixture.media->calls.isEmpty());
}

void TestMainWindowCommands::handInsInARow_data()
{
    // Several hand-ins carried out at once, each a list of names; "gone"
    // is not there.
    QTest::addColumn<QList<QStringList>>("handIns");
    QTest::addColumn<QString>("started"); // empty: nothing
    // The row selected afterwards. /m/A is row 0, so x.mp3 lands in row 1 and y.wav in row 2 when
    // both are added.
    QTest::addColumn<int>("row");
    QTest::newRow("one") << QList<QStringList>{{"x.mp3", "y.wav"}} << "x.mp3" << 1;
    QTest::newRow("the last starts") << QList<QStringList>{{"x.mp3"}, {"y.wav"}} << "y.wav" << 2;
    // The last hand-in adds nothing, so the start falls to the one before it.
    QTest::newRow("the last that added anything") << QList<QStringList>{{"x.mp3"}, {"gone"}} << "x.mp3" << 1;
    // Within the chosen hand-in the missing name is passed over, and y.wav, its first real file,
    // starts from row 2.
    QTest::newRow("its first that was added") << QList<QStringList>{{"x.mp3"}, {"gone", "y.wav"}} << "y.wav" << 2;
    // Nothing could be added, so the selection stays on row 0, where the test put it, and the
    // player is left alone.
    QTest::newRow("nothing added") << QList<QStringList>{{"gone"}, {"gone"}} << "" << 0;
}

void TestMainWindowCommands::handInsInARow()
{
    QFETCH(QList<QStringList>, handIns);
    QFETCH(QString, started);
    QFETCH(int, row);
    make("/m/A\r\n");
    // Gives the selection a known place, so that "not moved" reads as row 0 and can be told from
    // "cleared", which would be -1.
    window()->session()->selectRow(0);
    // Only these two files are created. "gone" gets a path in the same folder with nothing behind
    // it.
    for (const char *name : {"x.mp3", "y.wav"})
        QVERIFY(writeBytes(m_fixture.folder() + QLatin1Char('/') + QLatin1String(name), "x"));
    // One inner list for each hand-in. The grouping matters, because which song starts depends on
    // where one hand-in ends and the next begins.
    std::vector<std::vector<QByteArray>> paths;
    for (const QStringList &names : handIns) {
        paths.emplace_back();
        for (const QString &name : names)
            paths.back().push_back(QFile::encodeName(m_fixture.folder() + QLatin1Char('/') + name));
    }
    Player *player = m_fixture.player();
    // All the hand-ins go in with one call. Passed one at a time, each could start a song of its
    // own, and the rule about the last one would not be tested.
    playHandedIn(player->editor(), player->session(), player->playback(), paths);
    QCOMPARE(window()->session()->selectedRow(), row);
    if (started.isEmpty())
        QVERIFY(m_fixture.media->calls.isEmpty());
    else
        QCOMPARE(m_fixture.media->calls,
                 (QStringList{QStringLiteral("setFileName(%1/%2)").arg(m_fixture.folder(), started), "play"}));
}

QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
