/*
 * Drives the folder window against a real main window and a temporary directory, checking what Ok,
 * Cancel and closing do to the playlist file, the list on screen and the module's folderpath. A
 * test first calls makeWindow, which writes the playlist and shows the player, then
 * openFolderWindow, then chooseFolder, and last clicks a button and compares the results. The
 * module is shared by both windows, so a folder chosen in one is read back from the other's side.
 * Folder windows are separate top-level windows that can outlive the closing of the main one,
 * which is why cleanup looks for leftovers by itself.
 */
#include "app/module1.h"
#include "app/player.h"
#include "app/twips.h"
#include "fakemediacomponent.h"
#include "playlist/drivelist.h"
#include "playlist/folderlist.h"
#include "playlist/playlistcommands.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"
#include "playlist/subplayer.h"
#include "testsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

class TestSubplayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout();
    void focusAndKeys();
    void highlightingChangesNothing();
    void openingAFolderChangesIt();
    void driveChangeMovesTheFolderList();
    void okBeforeAnyChangeAddsNothing();
    void okAddsFolderSongs();
    void okTwiceOnSameFolder();
    void cancelAndCloseChangeNothing_data();
    void cancelAndCloseChangeNothing();
    void oneWindowAtMost();
    void vanishedFolderIsReported();
    void okAfterMainWindowClosedEndsProgram();
    void failureAfterMainWindowClosedStaysReadable();
    void folderWithUndecodableNameIsAdded();

private:
    // With create false no playlist file is written, which is a different start from an empty one.
    void makeWindow(const QByteArray &songsIni, bool create = true);
    subplayer *openFolderWindow();
    void chooseFolder(subplayer *w, const QString &path);
    // The leading colons reach the free function from the test helpers, which this member would
    // otherwise hide.
    QStringList listLines() const { return ::listLines(*m_window->slistModel); }
    QString playlist() const { return PlaylistFile::path(m_dir->path()); }
    // Members are destroyed in reverse order, so the window goes before the module it was built on
    // and before the directory it works in.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
    QString m_songs;
};

void TestSubplayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_module = std::make_unique<Module1>();
    m_songs = m_dir->filePath(QStringLiteral("songs"));
    QDir().mkpath(m_songs + QStringLiteral("/inner"));
    // inner/d.mp3 lies one level down to show whether Ok descends into subfolders; the expected
    // lists never hold it.
    for (const char *name : {"a.mp3", "b.wav", "c.mp2", "inner/d.mp3"})
        QVERIFY(writeBytes(m_songs + QLatin1Char('/') + QLatin1String(name), "x"));
}

void TestSubplayer::cleanup()
{
    // The window goes first, as init replaces the module and the directory under it before the
    // next test.
    m_window.reset();
    // topLevelWidgets returns a list of its own, so deleting a window while walking it does not
    // upset the loop.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<subplayer *>(w))
            delete w;
}

void TestSubplayer::makeWindow(const QByteArray &songsIni, bool create)
{
    if (create)
        QVERIFY(writeBytes(playlist(), songsIni));
    // The playlist is already on disk here, so the player finds it whenever it first reads the
    // directory.
    m_window = std::make_unique<player>(*m_module, new FakeMediaComponent, m_dir->path());
    m_window->show();
}

// Raises the label's click without a mouse event; oneWindowAtMost goes through real clicks
// instead. The result is null when no folder window is open.
subplayer *TestSubplayer::openFolderWindow()
{
    emit m_window->Label2_Click();
    return m_window->commands()->folderWindow();
}

// Setting the path counts as choosing a folder, just as opening one with a double click does, and
// the path shown at the start does not: see okBeforeAnyChangeAddsNothing.
void TestSubplayer::chooseFolder(subplayer *w, const QString &path)
{
    w->dir->setPath(path);
}

void TestSubplayer::layout()
{
    makeWindow(QByteArray());
    subplayer *w = openFolderWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Select folder to add all songs in that folder"));
    // A twip is 1/1440 inch, so at 96 dots an inch 15 twips make a pixel and the window measures
    // 439 by 338.
    QCOMPARE(w->size(), QSize(twips(w, 6585), twips(w, 5070)));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->minimumSize() != w->maximumSize()); // the border is sizable
    QVERIFY(w->Text1->isHidden());
    QVERIFY(w->Text1->text().isEmpty());
    QCOMPARE(w->fm1->title(), QStringLiteral("Select Folder"));
    QCOMPARE(w->fm2->title(), QStringLiteral("Select Drive"));
    QCOMPARE(w->dir->parentWidget(), w->fm1);
    QCOMPARE(w->driv->parentWidget(), w->fm2);
    QCOMPARE(w->Command1->text(), QStringLiteral("Ok"));
    QCOMPARE(w->Command2->text(), QStringLiteral("Cancel"));
    QVERIFY(w->Command1->font().bold());
    QCOMPARE(w->Command1->font().pointSizeF(), 9.75);
    // "Select Drive" lies in front of the lower edge of "Select Folder".
    const QPoint overlap = w->fm2->geometry().topLeft() + QPoint(w->fm2->width() / 2, 2);
    // childAt gives the topmost child at a point. Two pixels below the box's upper edge and
    // halfway along, the point must miss the controls inside the box, or one of them would be
    // returned instead.
    QCOMPARE(w->fram->childAt(overlap), w->fm2);
    QVERIFY(w->fm1->geometry().intersects(w->fm2->geometry()));
    // The folder list has to end above the drive box, which would otherwise cover its last rows.
    QVERIFY(w->dir->mapTo(w->fram, QPoint(0, w->dir->height())).y() <= w->fm2->y());
}

void TestSubplayer::focusAndKeys()
{
    makeWindow(QByteArray());
    subplayer *w = openFolderWindow();
    w->activateWindow();
    // Until the window is active, the application reports no focus widget for it.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(QApplication::focusWidget(), w->dir);
    // The next tab stop after each, passing over the inner parts of a control.
    auto next = [](QWidget *from) {
        // The focus chain is a ring, so the walk also stops on coming back to its start; without
        // that it would never end when nothing else takes Tab.
        QWidget *n = from->nextInFocusChain();
        while (n != from && (from->isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus)))
            n = n->nextInFocusChain();
        return n;
    };
    QCOMPARE(next(w->dir), w->driv);
    // Text1 is hidden, yet it keeps its place in the order, and next does not look at visibility.
    QCOMPARE(next(w->driv), w->Text1);
    QCOMPARE(next(w->Text1), w->Command1);
    QCOMPARE(next(w->Command1), w->Command2);
    for (QPushButton *b : {w->Command1, w->Command2}) {
        // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter would then
        // press one.
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }
    // A folder is chosen first so that a Return that did press Ok would have songs to write, and
    // the empty playlist below would show it.
    chooseFolder(w, m_songs);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    w->Command1->setFocus();
    QTest::keyClick(w->Command1, Qt::Key_Return);
    QVERIFY(w->isVisible());
    QVERIFY(!QFile(playlist()).size());
}

void TestSubplayer::highlightingChangesNothing()
{
    makeWindow(QByteArray());
    subplayer *w = openFolderWindow();
    w->dir->setPath(m_songs);
    // setPath has just filled Text1; emptied, it shows whether highlighting writes to it again.
    w->Text1->clear();
    w->dir->setCurrentRow(w->dir->count() - 1); // "inner" highlighted
    QVERIFY(w->Text1->text().isEmpty());
    QCOMPARE(w->dir->path(), QDir::cleanPath(m_songs));
}

void TestSubplayer::openingAFolderChangesIt()
{
    makeWindow(QByteArray());
    subplayer *w = openFolderWindow();
    // visualItemRect is of use only once the view has been laid out, hence the wait here and the
    // events processed after setPath.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->dir->setPath(m_songs);
    QCoreApplication::processEvents();
    QListWidgetItem *inner = w->dir->item(w->dir->count() - 1);
    QCOMPARE(inner->text().trimmed(), QStringLiteral("inner"));
    const QRect r = w->dir->visualItemRect(inner);
    w->Text1->clear();
    QTest::mouseClick(w->dir->viewport(), Qt::LeftButton, {}, r.center()); // highlights only
    QCOMPARE(w->dir->path(), QDir::cleanPath(m_songs));
    QVERIFY(w->Text1->text().isEmpty());
    QTest::mouseDClick(w->dir->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->dir->path(), QDir::cleanPath(m_songs + QStringLiteral("/inner")));
    QCOMPARE(w->Text1->text(), w->dir->path());
    // Its parents are listed above it, down from the root.
    QCOMPARE(w->dir->item(0)->text(), QStringLiteral("/"));
}

void TestSubplayer::driveChangeMovesTheFolderList()
{
    makeWindow(QByteArray());
    subplayer *w = openFolderWindow();
    QVERIFY(w->driv->count() >= 1);
    // Moves the list away from the drive's own folder, so that the handler has something to
    // change. Calling it directly works on a machine with a single drive too.
    w->dir->setPath(m_songs);
    w->driv_Change();
    QCOMPARE(w->dir->path(), QDir::cleanPath(w->driv->drive()));
    QCOMPARE(w->Text1->text(), w->dir->path());
}

void TestSubplayer::okBeforeAnyChangeAddsNothing()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    subplayer *w = openFolderWindow();
    QDir::setCurrent(m_songs); // whatever the list shows, nothing was chosen
    w->Command1->click();
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    QVERIFY(m_module->folderpath.isEmpty());
    // The window leaves through the event loop, so its absence is waited for; Ok closes it even
    // when nothing was added.
    QTRY_VERIFY(!m_window->commands()->folderWindow());
}

void TestSubplayer::okAddsFolderSongs()
{
    makeWindow("/m/A\r\n");
    subplayer *w = openFolderWindow();
    chooseFolder(w, m_songs);
    w->Command1->click();
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   a.mp3", "3:   b.wav", "4:   c.mp2"}));
    QCOMPARE(m_module->folderpath, QFile::encodeName(QDir::cleanPath(m_songs)));
    // Refilling the list leaves no song selected.
    QCOMPARE(m_window->selectedPosition(), -1);
    QTRY_VERIFY(!m_window->commands()->folderWindow());
}

// Starts without a playlist file. The first Ok then lists two of the three songs, while the second
// finds a file in place and appends all three, so 2 + 3 gives five lines.
void TestSubplayer::okTwiceOnSameFolder()
{
    makeWindow(QByteArray(), false);
    subplayer *w = openFolderWindow();
    chooseFolder(w, m_songs);
    w->Command1->click();
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.wav"}));
    QTRY_VERIFY(!m_window->commands()->folderWindow());
    w = openFolderWindow();
    QVERIFY(w->Text1->text().isEmpty()); // a fresh window
    chooseFolder(w, m_songs);
    w->Command1->click();
    QCOMPARE(listLines(),
             (QStringList{"1:   a.mp3", "2:   b.wav", "3:   a.mp3", "4:   b.wav", "5:   c.mp2"}));
}

void TestSubplayer::cancelAndCloseChangeNothing_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("cancel") << false;
    QTest::newRow("title bar") << true;
}

void TestSubplayer::cancelAndCloseChangeNothing()
{
    QFETCH(bool, titleBar);
    makeWindow("/m/A\r\n");
    // A value set beforehand tells a folderpath left alone from one that was cleared.
    m_module->folderpath = "/earlier";
    subplayer *w = openFolderWindow();
    chooseFolder(w, m_songs);
    if (titleBar)
        w->close();
    else
        w->Command2->click();
    QTRY_VERIFY(!m_window->commands()->folderWindow());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
    QCOMPARE(m_module->folderpath, QByteArray("/earlier"));
}

void TestSubplayer::oneWindowAtMost()
{
    makeWindow(QByteArray());
    QWidget *label = m_window->Label2;
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    subplayer *first = m_window->commands()->folderWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(m_window->commands()->folderWindow(), first);
    int count = 0;
    // Counting all visible folder windows also catches a second one that commands() does not know
    // of.
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<subplayer *>(w) && w->isVisible();
    QCOMPARE(count, 1);
    QVERIFY(m_window->isEnabled()); // the main window stays usable
    QVERIFY(!first->isModal());
}

void TestSubplayer::vanishedFolderIsReported()
{
    makeWindow("/m/A\r\n");
    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    subplayer *w = openFolderWindow();
    QSignalSpy messages(w, &subplayer::message);
    chooseFolder(w, gone);
    // The folder goes between the choice and Ok, so the window holds a path that was valid when
    // chosen. The spy has to be connected before the click to see the message.
    QVERIFY(QDir(gone).removeRecursively());
    w->Command1->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("gone")));
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
}

void TestSubplayer::okAfterMainWindowClosedEndsProgram()
{
    makeWindow("/m/A\r\n");
    subplayer *w = openFolderWindow();
    chooseFolder(w, m_songs);
    auto visibleWindows = [] {
        int n = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            n += top->isVisible();
        return n;
    };
    m_window->close();
    // Closing only hides the main window; m_window still owns the object, so its commands can
    // still add songs.
    QCOMPARE(visibleWindows(), 1); // the folder window is still open
    w->Command1->click();
    QCOMPARE(readBytes(playlist()), QFile::encodeName("/m/A\r\n" + m_songs + "/a.mp3\r\n" + m_songs + "/b.wav\r\n"
                                                      + m_songs + "/c.mp2\r\n"));
    // No window is left, so the program ends as it does after its last window.
    QTRY_COMPARE(visibleWindows(), 0);
    QVERIFY(QApplication::quitOnLastWindowClosed());
}

void TestSubplayer::failureAfterMainWindowClosedStaysReadable()
{
    makeWindow("/m/A\r\n");
    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    subplayer *w = openFolderWindow();
    chooseFolder(w, gone);
    QVERIFY(QDir(gone).removeRecursively());
    m_window->close();
    w->Command1->click();
    // Once the folder window is destroyed, a message box that was its child would be gone with it.
    QTRY_VERIFY(!m_window->commands()->folderWindow());
    // The folder window is gone; its message is still on screen.
    QMessageBox *box = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(top); b && b->isVisible())
            box = b;
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("gone")));
    // Closed here so that it is not on screen during the following tests.
    box->close();
}

void TestSubplayer::folderWithUndecodableNameIsAdded()
{
    // "Caf\xe9" in Latin-1: no UTF-8, so Qt shows it with U+FFFD.
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/Caf\xe9";
    const QByteArray song = folder + "/Ni\xf1o.mp3";
    // Set up before anything is created, so it also runs when a check below returns early. The
    // song goes first, as rmdir takes only an empty folder.
    const auto cleanup = qScopeGuard([&] {
        ::unlink(song.constData()); // QTemporaryDir cannot remove names Qt cannot decode
        ::rmdir(folder.constData());
    });
    // Plain system calls take the bytes as they are, whereas a QString would lose the 0xE9 on the
    // way.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    FILE *f = std::fopen(song.constData(), "w");
    QVERIFY(f);
    std::fclose(f);
    makeWindow("/m/A\r\n");
    subplayer *w = openFolderWindow();
    chooseFolder(w, m_dir->path());
    const QList<QListWidgetItem *> rows = w->dir->findItems(QStringLiteral("Caf"), Qt::MatchContains);
    QCOMPARE(rows.size(), 1);
    // Opens the row as the user would, so the raw name has to come from the row itself: its text
    // no longer holds the byte 0xE9.
    emit w->dir->itemActivated(rows.first());
    QCOMPARE(w->dir->rawPath(), folder);
    w->Command1->click();
    // Compared as bytes, since a name once turned into text and back would no longer match the
    // file on disk.
    QCOMPARE(readBytes(playlist()), "/m/A\r\n" + song + "\r\n");
    QCOMPARE(m_module->folderpath, folder);
}

QTEST_MAIN(TestSubplayer)
#include "tst_subplayer.moc"
