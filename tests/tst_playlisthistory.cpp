// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeopendialog.h"
#include "playlist/missingfilecheck.h"
#include "playlist/pathtable.h"
#include "playlist/playlistarranger.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Undo and Redo of every kind of change, on the real playlist file: byte
// for byte back, through the store's safe write, and never over a change
// that another program made meanwhile.
class TestPlaylistHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void undoAndRedo_data();
    void undoAndRedo();
    void undoRestoresTheSelection();
    void undoGivesBackAnyBytes_data();
    void undoGivesBackAnyBytes();
    void changeByAnotherProgramIsNotUndone_data();
    void changeByAnotherProgramIsNotUndone();
    void aNewChangeEndsTheRedo();
    void keepsAHundredSteps();
    void linesPastTheTableStay();
    void moveKeepsTheSelectionOnTheEntry_data();
    void moveKeepsTheSelectionOnTheEntry();
    void staleListIsNotRearranged();
    void removeMissingFiles();
    void aDriveThatDoesNotAnswerIsKept();
    void entriesGoByDrive_data();
    void entriesGoByDrive();

private:
    enum Change { Open, AddFolder, Delete, ClearList, AddPaths, Move, Sort, Reverse, RemoveDuplicates, RemoveMissing };
    void make(const QByteArray &songsIni);
    void apply(Change change);
    QByteArray file() const { return readBytes(m_session->store().filePath()); }
    bool fileExists() const { return QFile::exists(m_session->store().filePath()); }
    QString song(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlaylistSession> m_session;
    std::unique_ptr<PlaylistEditor> m_editor;
    std::unique_ptr<PlaylistArranger> m_arranger;
    QString m_answer;
    QString m_filterSeen;
    QStringList m_messages;
};

Q_DECLARE_METATYPE(QList<QByteArray>)

void TestPlaylistHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = std::make_unique<PlaylistSession>(m_dir->path());
    m_editor = std::make_unique<PlaylistEditor>(*m_session);
    m_editor->setDialog(std::make_unique<FakeOpenDialog>(&m_answer, &m_filterSeen));
    m_arranger = std::make_unique<PlaylistArranger>(*m_session);
    m_messages.clear();
    connect(m_editor.get(), &PlaylistEditor::message, this, [this](const QString &m) { m_messages << m; });
    connect(m_arranger.get(), &PlaylistArranger::message, this, [this](const QString &m) { m_messages << m; });
}

void TestPlaylistHistory::make(const QByteArray &songsIni)
{
    QVERIFY(writeBytes(m_session->store().filePath(), songsIni));
    m_session->reload(true);
}

void TestPlaylistHistory::apply(Change change)
{
    switch (change) {
    case Open:
        m_answer = song("opened.wav");
        QVERIFY(writeBytes(m_answer, "x"));
        m_editor->open();
        break;
    case AddFolder: {
        const QString folder = m_dir->filePath(QStringLiteral("album"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/a.mp3"), "x"));
        QVERIFY(writeBytes(folder + QStringLiteral("/b.mp3"), "x"));
        m_editor->addFolder(QFile::encodeName(folder));
        break;
    }
    case Delete:
        m_session->selectRow(1);
        m_editor->deleteSelected();
        break;
    case ClearList:
        m_editor->clearPlaylist();
        break;
    case AddPaths:
        QVERIFY(writeBytes(song("dropped.wav"), "x"));
        m_editor->addPaths({QFile::encodeName(song("dropped.wav"))});
        break;
    case Move:
        m_session->selectRow(0);
        m_arranger->moveSelectedToEnd();
        break;
    case Sort:
        m_arranger->sort(SortField::FileName, {});
        break;
    case Reverse:
        m_arranger->reverse();
        break;
    case RemoveDuplicates:
        m_arranger->removeDuplicates();
        break;
    case RemoveMissing:
        m_arranger->removeMissing({false, true, false, false});
        break;
    }
}

void TestPlaylistHistory::undoAndRedo_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("undoText");
    // Lines a writer other than this program left: LF ends and a last line
    // with none. Undo gives back those very bytes.
    QTest::newRow("Open") << int(Open) << QStringLiteral("Undo Open");
    QTest::newRow("a folder added") << int(AddFolder) << QStringLiteral("Undo Add Folder");
    QTest::newRow("Delete") << int(Delete) << QStringLiteral("Undo Delete");
    QTest::newRow("Clear List") << int(ClearList) << QStringLiteral("Undo Clear List");
    QTest::newRow("songs added from outside") << int(AddPaths) << QStringLiteral("Undo Add Songs");
    QTest::newRow("a move") << int(Move) << QStringLiteral("Undo Move");
    QTest::newRow("a sort") << int(Sort) << QStringLiteral("Undo Sort by File Name");
    QTest::newRow("Reverse Order") << int(Reverse) << QStringLiteral("Undo Reverse Order");
    QTest::newRow("Remove Duplicates") << int(RemoveDuplicates) << QStringLiteral("Undo Remove Duplicates");
    QTest::newRow("Remove Missing Files") << int(RemoveMissing) << QStringLiteral("Undo Remove Missing Files");
}

void TestPlaylistHistory::undoAndRedo()
{
    QFETCH(int, change);
    QFETCH(QString, undoText);
    const QByteArray before = "/m/t10.wav\n/m/t2.wav\r\n/m/t1.wav\n/m/t2.wav";
    make(before);
    PlaylistHistory &history = m_session->history();
    QVERIFY(!history.canUndo());
    apply(Change(change));
    QVERIFY(m_messages.isEmpty());
    const bool existsAfter = fileExists();
    const QByteArray after = file();
    QVERIFY(after != before || !existsAfter);
    QCOMPARE(history.undoText(), undoText);

    m_editor->undo();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
    QCOMPARE(file(), before);
    QCOMPARE(m_session->entryCount(), 4); // read back as every change is
    QVERIFY(!history.canUndo());
    QCOMPARE(history.redoText(), QString(undoText).replace(QLatin1String("Undo"), QLatin1String("Redo")));
    QVERIFY(!QFile::exists(m_session->store().tempFilePath()));

    m_editor->redo();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(fileExists(), existsAfter);
    QCOMPARE(file(), after);
    QVERIFY(!history.canRedo());
    QCOMPARE(history.undoText(), undoText);
}

void TestPlaylistHistory::undoGivesBackAnyBytes_data()
{
    // What a step keeps is what lies between the bytes both ends share:
    // shares that overlap, span blocks or are the whole of one side.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray run = QByteArray("/m/a.mp3\r\n").repeated(1000); // 10000 bytes, alike line after line
    const QByteArray other = QByteArray("/m/b.mp3\r\n").repeated(410); // over a block
    QTest::newRow("one line shorter, all alike") << run << run.left(9990);
    QTest::newRow("one line longer") << run << run + "/m/a.mp3\r\n";
    QTest::newRow("changed in the middle") << run << QByteArray(run).replace(5003, 1, "b");
    QTest::newRow("changed at the start") << run << QByteArray(run).replace(3, 1, "b");
    QTest::newRow("changed at the end") << run << QByteArray(run).replace(9993, 1, "b");
    QTest::newRow("emptied") << run << QByteArray();
    QTest::newRow("from empty") << QByteArray() << run;
    QTest::newRow("a block-long run moved") << run + other + run << run + run + other;
}

void TestPlaylistHistory::undoGivesBackAnyBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    make(before);
    {
        PlaylistHistory::Step step(m_session->history(), PlaylistHistory::Kind::Move);
        QVERIFY(m_session->store().replace(after).ok());
    }
    m_editor->undo();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(file(), before);
    m_editor->redo();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(file(), after);
}

void TestPlaylistHistory::undoRestoresTheSelection()
{
    make("/m/a\r\n/m/b\r\n/m/c\r\n/m/d\r\n/m/e\r\n");
    m_session->selectRow(3);
    m_editor->deleteSelected();
    QCOMPARE(m_session->selectedRow(), 3);
    m_editor->undo();
    QCOMPARE(m_session->selectedRow(), 3);
    QCOMPARE(m_session->songs().at(3), QByteArray("/m/d"));
    m_editor->redo();
    QCOMPARE(m_session->selectedRow(), 3);
    QCOMPARE(m_session->songs().at(3), QByteArray("/m/e"));
}

void TestPlaylistHistory::changeByAnotherProgramIsNotUndone_data()
{
    QTest::addColumn<QByteArray>("other"); // what the other program leaves; empty: it removes the file
    QTest::newRow("a line appended") << QByteArray("/m/b\r\n/m/c\r\n/m/other\r\n");
    QTest::newRow("the same size, other bytes") << QByteArray("/m/x\r\n/m/c\r\n");
    QTest::newRow("removed") << QByteArray();
}

void TestPlaylistHistory::changeByAnotherProgramIsNotUndone()
{
    QFETCH(QByteArray, other);
    make("/m/a\r\n/m/b\r\n/m/c\r\n");
    m_session->selectRow(0);
    m_editor->deleteSelected();
    if (other.isEmpty())
        QVERIFY(QFile::remove(m_session->store().filePath()));
    else
        QVERIFY(writeBytes(m_session->store().filePath(), other));
    m_editor->undo();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QLatin1String("another program")), qPrintable(m_messages.first()));
    QVERIFY(m_messages.first().contains(QLatin1String("Undo Delete")));
    QCOMPARE(QFile::exists(m_session->store().filePath()), !other.isEmpty());
    QCOMPARE(file(), other);
    // The step stays, to be undone once the file is as it left it again.
    QVERIFY(m_session->history().canUndo());
    QVERIFY(writeBytes(m_session->store().filePath(), "/m/b\r\n/m/c\r\n"));
    m_editor->undo();
    QCOMPARE(file(), QByteArray("/m/a\r\n/m/b\r\n/m/c\r\n"));
}

void TestPlaylistHistory::aNewChangeEndsTheRedo()
{
    make("/m/a\r\n/m/b\r\n/m/c\r\n");
    m_arranger->reverse();
    m_editor->undo();
    QVERIFY(m_session->history().canRedo());
    m_session->selectRow(0);
    m_editor->deleteSelected();
    QVERIFY(!m_session->history().canRedo());
    QCOMPARE(m_session->history().undoText(), QStringLiteral("Undo Delete"));
    QCOMPARE(m_session->history().redoText(), QStringLiteral("Redo"));
}

void TestPlaylistHistory::keepsAHundredSteps()
{
    QByteArray data;
    for (int i = 0; i < 200; ++i)
        data += "/m/song" + QByteArray::number(i) + ".mp3\r\n";
    make(data);
    const QByteArray start = file();
    for (int i = 0; i < PlaylistHistory::MinSteps; ++i) {
        m_session->selectRow(10 + i % 150);
        m_arranger->moveSelectedBy(i % 2 ? 7 : -3);
    }
    m_arranger->sort(SortField::Path, {});
    m_editor->clearPlaylist();
    QCOMPARE(m_session->history().stepCount(), PlaylistHistory::MinSteps + 2);
    while (m_session->history().canUndo())
        m_editor->undo();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(file(), start);
}

void TestPlaylistHistory::linesPastTheTableStay()
{
    QByteArray data;
    for (int i = 0; i < PathTable::Capacity + 2; ++i)
        data += "/m/" + QByteArray::number(PathTable::Capacity + 2 - i) + ".mp3\r\n";
    data += "/m/last line without an end";
    make(data);
    QCOMPARE(m_session->entryCount(), PathTable::Capacity);
    const qsizetype tail = PlaylistStore::linesEnd(data, PathTable::Capacity);
    m_arranger->sort(SortField::FileName, {});
    const QByteArray sorted = file();
    QCOMPARE(sorted.mid(PlaylistStore::linesEnd(sorted, PathTable::Capacity)), data.mid(tail));
    QCOMPARE(m_session->songs().at(0), QByteArray("/m/3.mp3"));
    m_editor->undo();
    QCOMPARE(file(), data);
}

void TestPlaylistHistory::moveKeepsTheSelectionOnTheEntry_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("move"); // places; 100: to the end, -100: to the top
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("songsIni");
    QTest::newRow("down by one") << 1 << 1 << 2 << QByteArray("/a\r\n/c\r\n/b\r\n/d\r\n/e\r\n");
    QTest::newRow("up by one") << 1 << -1 << 0 << QByteArray("/b\r\n/a\r\n/c\r\n/d\r\n/e\r\n");
    QTest::newRow("to the top") << 3 << -100 << 0 << QByteArray("/d\r\n/a\r\n/b\r\n/c\r\n/e\r\n");
    QTest::newRow("to the end") << 1 << 100 << 4 << QByteArray("/a\r\n/c\r\n/d\r\n/e\r\n/b\r\n");
    QTest::newRow("up at the top") << 0 << -1 << 0 << QByteArray("/a\r\n/b\r\n/c\r\n/d\r\n/e\r\n");
    QTest::newRow("down at the end") << 4 << 1 << 4 << QByteArray("/a\r\n/b\r\n/c\r\n/d\r\n/e\r\n");
}

void TestPlaylistHistory::moveKeepsTheSelectionOnTheEntry()
{
    QFETCH(int, selected);
    QFETCH(int, move);
    QFETCH(int, row);
    QFETCH(QByteArray, songsIni);
    make("/a\r\n/b\r\n/c\r\n/d\r\n/e\r\n");
    m_session->selectRow(selected);
    if (move == 100)
        m_arranger->moveSelectedToEnd();
    else if (move == -100)
        m_arranger->moveSelectedToTop();
    else
        m_arranger->moveSelectedBy(move);
    QCOMPARE(file(), songsIni);
    QCOMPARE(m_session->selectedRow(), row);
}

void TestPlaylistHistory::staleListIsNotRearranged()
{
    make("/a\r\n/b\r\n");
    QVERIFY(writeBytes(m_session->store().filePath(), "/a\r\n/b\r\n/other\r\n"));
    m_arranger->reverse();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(file(), QByteArray("/a\r\n/b\r\n/other\r\n"));
    QCOMPARE(m_session->entryCount(), 3); // shown as it is now
    QVERIFY(!m_session->history().canUndo());
}

void TestPlaylistHistory::removeMissingFiles()
{
    QVERIFY(writeBytes(song("here.wav"), "x"));
    const QByteArray here = QFile::encodeName(song("here.wav"));
    const QByteArray gone = QFile::encodeName(song("gone.wav"));
    const QByteArray inMissingFolder = QFile::encodeName(song("nofolder/x.wav"));
    // A name the system cannot tell of: kept.
    const QByteArray noAccess = QFile::encodeName(m_dir->path()) + '/' + QByteArray(300, 'n') + "/x.wav";
    QCOMPARE(MissingFileCheck::isMissing(here), false);
    QCOMPARE(MissingFileCheck::isMissing(gone), true);
    QCOMPARE(MissingFileCheck::isMissing(inMissingFolder), true);
    const QByteArray station = "http://radio.example/live"; // no file, never missing
    make(here + "\r\n" + gone + "\r\n" + noAccess + "\r\n" + inMissingFolder + "\r\n" + station + "\r\n");
    MissingFileCheck check;
    QSignalSpy checked(&check, &MissingFileCheck::checked);
    check.check(m_arranger->paths());
    QVERIFY(checked.wait(10000));
    m_arranger->removeMissing(checked.first().first().value<std::vector<bool>>());
    QCOMPARE(file(), here + "\r\n" + noAccess + "\r\n" + station + "\r\n");
}

void TestPlaylistHistory::aDriveThatDoesNotAnswerIsKept()
{
    // The stat of what is on /hung never returns, as on a network drive gone
    // away: the check ends all the same, keeping what is there; the other
    // drive is checked whole.
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> hungReturned{false};
    MissingFileCheck check(nullptr, [&](const QByteArray &path) {
        if (path.startsWith("/hung/")) {
            {
                std::unique_lock locked(lock);
                released.wait(locked, [&] { return release; });
            }
            hungReturned = true; // the last it touches of the test's
        }
        return path.startsWith("/gone/");
    });
    check.setAnswerBound(2000); // generous: the other drive's answers come at once
    check.setMountPoints({"/", "/hung"});
    QSignalSpy checked(&check, &MissingFileCheck::checked);
    check.check({"/gone/a.wav", "/hung/b.wav", "/gone/c.wav", "/hung/gone/d.wav"});
    QVERIFY(checked.wait(20000));
    QCOMPARE(checked.first().first().value<std::vector<bool>>(), (std::vector<bool>{true, false, true, false}));
    {
        std::lock_guard locked(lock);
        release = true;
    }
    released.notify_all();
    QTRY_VERIFY(hungReturned.load()); // before what it waits on goes
}

void TestPlaylistHistory::entriesGoByDrive_data()
{
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QList<int>>("drives");
    QTest::newRow("the longest mount point that holds it")
        << QList<QByteArray>{"/home/u/a.wav", "/media/usb/b.wav", "/media/usb", "/media/usbkey/c.wav", "/mnt/nfs/x/d.wav"}
        << QList<int>{0, 1, 1, 0, 2};
    QTest::newRow("a relative name is on none") << QList<QByteArray>{"a.wav", ""} << QList<int>{-1, -1};
}

void TestPlaylistHistory::entriesGoByDrive()
{
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QList<int>, drives);
    const std::vector<int> found =
        MissingFileCheck::driveOf({paths.begin(), paths.end()}, {"/", "/media/usb", "/mnt/nfs"});
    QCOMPARE(QList<int>(found.begin(), found.end()), drives);
    QVERIFY(MissingFileCheck::systemMountPoints().contains("/"));
}

QTEST_GUILESS_MAIN(TestPlaylistHistory)
#include "tst_playlisthistory.moc"
