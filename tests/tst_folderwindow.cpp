// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "fakemediacomponent.h"
#include "playlist/drivelist.h"
#include "playlist/folderlist.h"
#include "playlist/folderwindow.h"
#include "playlist/playlisteditor.h"
#include "playlist/playliststore.h"
#include "testsupport.h"
#include "ui/twips.h"
#include "windowfixture.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The folder window's parts, found by name.
struct FolderParts
{
    // Takes plain pointers into the window, good for as long as that window lives. A test that
    // opens a second window must take a new set, as okTwiceOnSameFolder() does.
    explicit FolderParts(FolderWindow *w)
        : window(w), frame(child<QFrame>(w, "frame")), pathField(child<QLineEdit>(w, "pathField")),
          folderFrame(child<QGroupBox>(w, "folderFrame")), folderList(child<FolderList>(w, "folderList")),
          driveFrame(child<QGroupBox>(w, "driveFrame")), driveList(child<DriveList>(w, "driveList")),
          okButton(child<QPushButton>(w, "okButton")), cancelButton(child<QPushButton>(w, "cancelButton"))
    {
    }
    FolderWindow *window;
    QFrame *frame;
    QLineEdit *pathField;
    QGroupBox *folderFrame;
    FolderList *folderList;
    QGroupBox *driveFrame;
    DriveList *driveList;
    QPushButton *okButton;
    QPushButton *cancelButton;
};

class TestFolderWindow : public QObject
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
    void makeWindow(const QByteArray &songsIni, bool create = true);
    FolderParts openFolderWindow();
    // Sets the folder list's path directly, which counts as choosing a folder just as opening one
    // by mouse does.
    void chooseFolder(const FolderParts &w, const QString &path);
    QStringList listLines() const { return m_fixture.listLines(); }
    QString playlist() const { return m_fixture.playlistPath(); }
    FolderWindow *folderWindow() const { return m_window->folderWindow(); }
    WindowFixture m_fixture;
    // Borrowed from the fixture, which owns it; cleanup() sets it to null once the fixture is
    // reset.
    MainWindow *m_window = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder of songs that init() fills: three at its top and one in "inner".
    QString m_songs;
};

void TestFolderWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_songs = m_dir->filePath(QStringLiteral("songs"));
    // Makes both levels at once. The song below "inner" is there to show that adding a folder
    // leaves its subfolders out.
    QDir().mkpath(m_songs + QStringLiteral("/inner"));
    for (const char *name : {"a.mp3", "b.wav", "c.mp2", "inner/d.mp3"})
        QVERIFY(writeBytes(m_songs + QLatin1Char('/') + QLatin1String(name), "x"));
}

void TestFolderWindow::cleanup()
{
    // The main window goes first. Folder windows and message boxes can outlive it, so they are
    // looked for afterwards among the top-level windows and deleted; otherwise the next test would
    // count them as its own.
    m_fixture.reset();
    m_window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<FolderWindow *>(w) || qobject_cast<QMessageBox *>(w))
            delete w;
}

void TestFolderWindow::makeWindow(const QByteArray &songsIni, bool create)
{
    m_fixture.make(songsIni, create);
    m_window = m_fixture.window();
    m_window->show();
}

// Opens the window as the user does, with a click on the Add label.
FolderParts TestFolderWindow::openFolderWindow()
{
    auto *add = child<QLabel>(m_window, "addFolderLabel");
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // QVERIFY returns without a value, which a function with a result cannot do, so a missing
    // window ends the run here.
    if (!folderWindow())
        qFatal("Add opened no folder window");
    return FolderParts(folderWindow());
}

void TestFolderWindow::chooseFolder(const FolderParts &w, const QString &path)
{
    w.folderList->setPath(path);
}

void TestFolderWindow::layout()
{
    makeWindow(QByteArray());
    const FolderParts w = openFolderWindow();
    QVERIFY(w.window);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Select folder to add all songs in that folder"));
    // The sizes are given in twips and turned into pixels for this window, so the test does not
    // hang on one screen resolution.
    QCOMPARE(w.window->size(), QSize(twips(w.window, 6585), twips(w.window, 5070)));
    QVERIFY(!(w.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.window->minimumSize() != w.window->maximumSize()); // the border is sizable
    // The field holds the chosen path for the code and is not meant to be seen. It starts empty,
    // and Ok goes by that.
    QVERIFY(w.pathField->isHidden());
    QVERIFY(w.pathField->text().isEmpty());
    QCOMPARE(w.folderFrame->title(), QStringLiteral("Select Folder"));
    QCOMPARE(w.driveFrame->title(), QStringLiteral("Select Drive"));
    QCOMPARE(w.folderList->parentWidget(), w.folderFrame);
    QCOMPARE(w.driveList->parentWidget(), w.driveFrame);
    QCOMPARE(w.okButton->text(), QStringLiteral("Ok"));
    QCOMPARE(w.cancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(w.okButton->font().bold());
    QCOMPARE(w.okButton->font().pointSizeF(), 9.75);
    // "Select Drive" lies in front of the lower edge of "Select Folder".
    const QPoint overlap = w.driveFrame->geometry().topLeft() + QPoint(w.driveFrame->width() / 2, 2);
    // The point lies in the middle of the drive frame, 2 pixels below its top edge, where both
    // frames are. childAt() gives the one in front.
    QCOMPARE(w.frame->childAt(overlap), w.driveFrame);
    QVERIFY(w.folderFrame->geometry().intersects(w.driveFrame->geometry()));
    // The frames overlap, but the list itself ends above the drive frame, so none of its rows are
    // covered.
    QVERIFY(w.folderList->mapTo(w.frame, QPoint(0, w.folderList->height())).y() <= w.driveFrame->y());
}

void TestFolderWindow::focusAndKeys()
{
    makeWindow(QByteArray());
    const FolderParts w = openFolderWindow();
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    // The folder list has the focus from the start, without a click.
    QCOMPARE(QApplication::focusWidget(), w.folderList);
    // The next tab stop after each, passing over the inner parts of a control.
    auto next = [](QWidget *from) {
        // A list brings inner widgets such as its viewport into the focus chain; these are its
        // descendants and are passed over, as is anything Tab does not stop at. The walk ends at
        // the starting widget, so it cannot go round for ever. Visibility is not looked at, which
        // is why the hidden path field counts as a stop.
        QWidget *n = from->nextInFocusChain();
        while (n != from && (from->isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus)))
            n = n->nextInFocusChain();
        return n;
    };
    QCOMPARE(next(w.folderList), w.driveList);
    QCOMPARE(next(w.driveList), w.pathField);
    QCOMPARE(next(w.pathField), w.okButton);
    QCOMPARE(next(w.okButton), w.cancelButton);
    for (QPushButton *b : {w.okButton, w.cancelButton}) {
        // With either of these on, Return could press a button from elsewhere in the window.
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }
    // A folder is chosen first, so that a key acting as Ok would leave songs in the playlist and
    // be noticed at the end.
    chooseFolder(w, m_songs);
    QTest::keyClick(w.window, Qt::Key_Escape);
    QVERIFY(w.window->isVisible());
    w.okButton->setFocus();
    // Even with the focus on Ok, Return does not press it.
    QTest::keyClick(w.okButton, Qt::Key_Return);
    QVERIFY(w.window->isVisible());
    QVERIFY(!QFile(playlist()).size());
}

void TestFolderWindow::highlightingChangesNothing()
{
    makeWindow(QByteArray());
    const FolderParts w = openFolderWindow();
    w.folderList->setPath(m_songs);
    // Setting the path filled the field. Once it is emptied, a text in it can come from nothing
    // but the highlighting.
    w.pathField->clear();
    w.folderList->setCurrentRow(w.folderList->count() - 1); // "inner" highlighted
    QVERIFY(w.pathField->text().isEmpty());
    QCOMPARE(w.folderList->path(), QDir::cleanPath(m_songs));
}

void TestFolderWindow::openingAFolderChangesIt()
{
    makeWindow(QByteArray());
    const FolderParts w = openFolderWindow();
    // The clicks below go by the rows' places on screen, so the window has to be up and, after the
    // events are processed, the list laid out with its new rows.
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    w.folderList->setPath(m_songs);
    QCoreApplication::processEvents();
    QListWidgetItem *inner = w.folderList->item(w.folderList->count() - 1);
    // The row's text may have spaces before the name, so it is trimmed for the comparison.
    QCOMPARE(inner->text().trimmed(), QStringLiteral("inner"));
    const QRect r = w.folderList->visualItemRect(inner);
    w.pathField->clear();
    QTest::mouseClick(w.folderList->viewport(), Qt::LeftButton, {}, r.center()); // highlights only
    QCOMPARE(w.folderList->path(), QDir::cleanPath(m_songs));
    QVERIFY(w.pathField->text().isEmpty());
    QTest::mouseDClick(w.folderList->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w.folderList->path(), QDir::cleanPath(m_songs + QStringLiteral("/inner")));
    // Opening a folder writes its path into the field, which is what makes it count as chosen.
    QCOMPARE(w.pathField->text(), w.folderList->path());
    // Its parents are listed above it, down from the root.
    QCOMPARE(w.folderList->item(0)->text(), QStringLiteral("/"));
}

void TestFolderWindow::driveChangeMovesTheFolderList()
{
    makeWindow(QByteArray());
    const FolderParts w = openFolderWindow();
    QVERIFY(w.driveList->count() >= 1);
    w.folderList->setPath(m_songs);
    // Sent by hand, because a machine may have a single drive and then no other could be picked.
    emit w.driveList->changed();
    QCOMPARE(w.folderList->path(), QDir::cleanPath(w.driveList->drive()));
    QCOMPARE(w.pathField->text(), w.folderList->path());
}

void TestFolderWindow::okBeforeAnyChangeAddsNothing()
{
    makeWindow("/m/A\r\n/m/B\r\n");
    const FolderParts w = openFolderWindow();
    // Ok must not fall back on the current folder. This one holds songs, so they would turn up in
    // the playlist if it did.
    QDir::setCurrent(m_songs); // whatever the list shows, nothing was chosen
    w.okButton->click();
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    // An Ok with nothing chosen is not remembered as a folder added.
    QVERIFY(m_window->editor()->lastFolder().isEmpty());
    // The window goes once the event loop has run, not within the click, so this is tried again
    // until it is gone.
    QTRY_VERIFY(!folderWindow());
}

void TestFolderWindow::okAddsFolderSongs()
{
    makeWindow("/m/A\r\n");
    const FolderParts w = openFolderWindow();
    chooseFolder(w, m_songs);
    w.okButton->click();
    // The three songs follow the entry already there, in the order of their names, and inner/d.mp3
    // is not among them.
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   a.mp3", "3:   b.wav", "4:   c.mp2"}));
    // The folder is remembered as bytes in the file system's encoding, with its path cleaned.
    QCOMPARE(m_window->editor()->lastFolder(), QFile::encodeName(QDir::cleanPath(m_songs)));
    // Adding songs leaves no row selected.
    QCOMPARE(m_window->session()->selectedRow(), -1);
    QTRY_VERIFY(!folderWindow());
}

void TestFolderWindow::okTwiceOnSameFolder()
{
    makeWindow(QByteArray(), false);
    FolderParts w = openFolderWindow();
    chooseFolder(w, m_songs);
    w.okButton->click();
    // The list was made with create false, and the first Ok then shows two of the folder's three
    // songs. The second Ok adds all three, so the list ends with 2 + 3 = 5 rows.
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.wav"}));
    QTRY_VERIFY(!folderWindow());
    w = openFolderWindow();
    QVERIFY(w.pathField->text().isEmpty()); // a fresh window
    chooseFolder(w, m_songs);
    w.okButton->click();
    QCOMPARE(listLines(),
             (QStringList{"1:   a.mp3", "2:   b.wav", "3:   a.mp3", "4:   b.wav", "5:   c.mp2"}));
}

void TestFolderWindow::cancelAndCloseChangeNothing_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("cancel") << false;
    QTest::newRow("title bar") << true;
}

void TestFolderWindow::cancelAndCloseChangeNothing()
{
    QFETCH(bool, titleBar);
    makeWindow("/m/A\r\n");
    // Another folder is added beforehand so that lastFolder() has a value to keep. Were it empty,
    // a Cancel that cleared it would go unnoticed.
    const QString earlier = m_dir->filePath(QStringLiteral("earlier"));
    QVERIFY(QDir().mkpath(earlier)); // no songs in it: adding it changes no entry
    m_window->editor()->addFolder(QFile::encodeName(earlier));
    const FolderParts w = openFolderWindow();
    chooseFolder(w, m_songs);
    // The title bar's close and the Cancel button must come to the same.
    if (titleBar)
        w.window->close();
    else
        w.cancelButton->click();
    QTRY_VERIFY(!folderWindow());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
    QCOMPARE(m_window->editor()->lastFolder(), QFile::encodeName(earlier));
}

void TestFolderWindow::oneWindowAtMost()
{
    makeWindow(QByteArray());
    QWidget *label = child<QLabel>(m_window, "addFolderLabel");
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    FolderWindow *first = folderWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    // The second click has to give back the window that is open, with whatever was chosen in it.
    QCOMPARE(folderWindow(), first);
    // Counts visible folder windows, since folderWindow() knows of one and could not show a stray
    // second.
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += qobject_cast<FolderWindow *>(top) && top->isVisible();
    QCOMPARE(count, 1);
    QVERIFY(m_window->isEnabled()); // the main window stays usable
    QVERIFY(!first->isModal());
}

void TestFolderWindow::vanishedFolderIsReported()
{
    makeWindow("/m/A\r\n");
    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    const FolderParts w = openFolderWindow();
    QSignalSpy messages(m_window->editor(), &PlaylistEditor::message);
    chooseFolder(w, gone);
    // The folder goes after it was chosen and before Ok, so the failure is met while adding and
    // not while choosing.
    QVERIFY(QDir(gone).removeRecursively());
    w.okButton->click();
    // One message for the failure, with the folder's name in it; the playlist and the list stay as
    // they were.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("gone")));
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
}

// The main window is closed while the folder window is open. Ok must still write the songs, and
// closing this last window must then end the program.
void TestFolderWindow::okAfterMainWindowClosedEndsProgram()
{
    makeWindow("/m/A\r\n");
    const FolderParts w = openFolderWindow();
    chooseFolder(w, m_songs);
    auto visibleWindows = [] {
        int n = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            n += top->isVisible();
        return n;
    };
    m_window->close();
    QCOMPARE(visibleWindows(), 1); // the folder window is still open
    // The program's own event loop: it must end by itself once Ok closed the last window.
    QTimer::singleShot(0, w.okButton, &QPushButton::click);
    QTimer guard; // ends a loop that does not end by itself
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // An end by the last window's closing gives 0 and the guard gives 1 after 5 seconds, so the
    // result tells which of them ended the loop.
    QCOMPARE(QCoreApplication::exec(), 0);
    // The songs are in the file with their full paths, though the main window that would list them
    // is closed.
    QCOMPARE(readBytes(playlist()), QFile::encodeName("/m/A\r\n" + m_songs + "/a.mp3\r\n" + m_songs + "/b.wav\r\n"
                                                      + m_songs + "/c.mp2\r\n"));
    QCOMPARE(visibleWindows(), 0);
}

void TestFolderWindow::failureAfterMainWindowClosedStaysReadable()
{
    makeWindow("/m/A\r\n");
    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    const FolderParts w = openFolderWindow();
    chooseFolder(w, gone);
    // The message about the missing folder has to come from Ok, after the main window is closed,
    // so it cannot depend on that window being there.
    QVERIFY(QDir(gone).removeRecursively());
    m_window->close();
    w.okButton->click();
    // The folder window goes first; a message belonging to it would vanish along with it.
    QTRY_VERIFY(!folderWindow());
    // The folder window is gone; its message is still on screen.
    QMessageBox *box = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(top); b && b->isVisible())
            box = b;
    // Looked for among the visible top-level windows, as nothing else here holds a pointer to the
    // box.
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("gone")));
    box->close();
}

// A name whose bytes do not decode cannot go through a QString and come back the same. The folder
// is therefore chosen by its row and compared as bytes from the list to the playlist.
void TestFolderWindow::folderWithUndecodableNameIsAdded()
{
    const UndecodableSong undecodable(m_dir->path());
    QVERIFY(undecodable.made);
    const QByteArray &folder = undecodable.folder;
    const QByteArray &song = undecodable.song;
    makeWindow("/m/A\r\n");
    const FolderParts w = openFolderWindow();
    chooseFolder(w, m_dir->path());
    // The row is found by "Caf", the readable part of its name; what the rest looks like on screen
    // does not matter.
    const QList<QListWidgetItem *> rows = w.folderList->findItems(QStringLiteral("Caf"), Qt::MatchContains);
    QCOMPARE(rows.size(), 1);
    // Stands for the double click that opens a folder. Passing the shown text to setPath() would
    // lose the name's true bytes.
    emit w.folderList->itemActivated(rows.first());
    QCOMPARE(w.folderList->rawPath(), folder);
    w.okButton->click();
    // The playlist has the song's path byte for byte, or the player could not open the file later.
    QCOMPARE(readBytes(playlist()), "/m/A\r\n" + song + "\r\n");
    QCOMPARE(m_window->editor()->lastFolder(), folder);
}

QTEST_MAIN(TestFolderWindow)
#include "tst_folderwindow.moc"
