// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/pathtable.h"
#include "playlist/playlist.h"
#include "playlist/playliststore.h"
#include "playlist/songtitle.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using ByteList = QList<QByteArray>;

namespace {

// Empties the list, reads the playlist of folder into it, and returns the
// lines the list then shows.
QStringList loadInto(Playlist &playlist, const QString &folder, QString *error = nullptr)
{
    // Clears the rows shown but not the path slots behind them; shorterReloadKeepsHigherSlots
    // relies on that.
    playlist.clear();
    const StoreResult result = playlist.load(PlaylistStore(folder));
    // Assigned on success too, so a caller's old text gives way to an empty string.
    if (error)
        *error = result.error();
    return listLines(playlist.rows());
}

} // namespace

// Covers the way from raw bytes to list lines: splitting, titles, and loading through
// PlaylistStore into the slots of the PathTable. Each loading test makes its own folder and
// Playlist, since slots outlive a reload and would leak from one test into the next.
class TestPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void songTitle_data();
    void songTitle();
    void load_data();
    void load();
    void missingFileLoadsNothing();
    void longFileLoadsCapacityAndKeepsFile();
    void shorterReloadKeepsHigherSlots();
    void pathBytesSurviveUndecodable();
    void unreadableFileReportsError();
};

void TestPlaylist::splitLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<ByteList>("lines");
    // No bytes give no lines, whereas a lone line end gives one empty line. A line end closes a
    // line and does not open another, so "a\nb\n" is two lines, not three.
    QTest::newRow("empty") << QByteArray() << ByteList{};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << ByteList{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << ByteList{"a", "b"};
    QTest::newRow("no final end") << QByteArray("a\r\nb") << ByteList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\nb\r\nc") << ByteList{"a", "b", "c"};
    QTest::newRow("blank lines") << QByteArray("\r\n\r\na\r\n") << ByteList{"", "", "a"};
    QTest::newRow("only line end") << QByteArray("\r\n") << ByteList{""};
    // A CR is dropped only when an LF follows it directly. Anywhere else, even as the last byte of
    // the data, it belongs to the path.
    QTest::newRow("lone cr kept") << QByteArray("a\rb\r\n") << ByteList{"a\rb"};
    QTest::newRow("cr at end of data kept") << QByteArray("a\r") << ByteList{"a\r"};
}

void TestPlaylist::splitLines()
{
    QFETCH(QByteArray, data);
    QFETCH(ByteList, lines);
    // The result is a std::vector and the column a QList, so it is copied over before the two are
    // compared.
    const std::vector<QByteArray> got = PlaylistStore::splitLines(data, PathTable::Capacity);
    QCOMPARE(ByteList(got.begin(), got.end()), lines);
}

void TestPlaylist::songTitle_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("full path") << QByteArray("/home/u/Blue Song.mp3") << QByteArray("Blue Song.mp3");
    QTest::newRow("no separator") << QByteArray("song.mp3") << QByteArray("song.mp3");
    // The title is what follows the last slash, so a path that ends in one has an empty title.
    QTest::newRow("ends with separator") << QByteArray("/m/dir/") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("backslash is ordinary") << QByteArray("C:\\Music\\a.mp3") << QByteArray("C:\\Music\\a.mp3");
    QTest::newRow("backslash in name") << QByteArray("/m/a\\b.mp3") << QByteArray("a\\b.mp3");
}

void TestPlaylist::songTitle()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, title);
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(::songTitle(path), title);
}

void TestPlaylist::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<ByteList>("paths");
    QTest::newRow("empty file") << QByteArray() << QStringList{} << ByteList{};
    QTest::newRow("two lines") << QByteArray("/a/x.mp3\r\n/y.wav\r\n")
                               << QStringList{"1:   x.mp3", "2:   y.wav"} << ByteList{"/a/x.mp3", "/y.wav"};
    QTest::newRow("no separator") << QByteArray("song.mp3\r\n") << QStringList{"1:   song.mp3"}
                                  << ByteList{"song.mp3"};
    // An empty line is not skipped. It takes a slot and a number, so row numbers keep matching the
    // lines of the file.
    QTest::newRow("ends with separator and blank")
        << QByteArray("/m/dir/\r\n\r\n") << QStringList{"1:   ", "2:   "} << ByteList{"/m/dir/", ""};
    QTest::newRow("backslashes shown whole")
        << QByteArray("C:\\a\\x.mp3\n") << QStringList{"1:   C:\\a\\x.mp3"} << ByteList{"C:\\a\\x.mp3"};
    QTest::newRow("lf and no final end")
        << QByteArray("/a/1.mp3\n/a/2.mp3") << QStringList{"1:   1.mp3", "2:   2.mp3"}
        << ByteList{"/a/1.mp3", "/a/2.mp3"};
    // The line shows four blanks after the colon: three from the format and one that starts the
    // title " b .mp3 ". Trimming the path would break the name of a real file.
    QTest::newRow("blanks kept in paths") << QByteArray(" /a/ b .mp3 \r\n") << QStringList{"1:    b .mp3 "}
                                          << ByteList{" /a/ b .mp3 "};
    QByteArray ten;
    QStringList tenLines;
    ByteList tenPaths;
    for (int i = 1; i <= 10; ++i) {
        const QByteArray p = "/m/s" + QByteArray::number(i) + ".mp3";
        ten += p + "\r\n";
        tenPaths << p;
        // Both places take i, so the tenth line is "10:   s10.mp3". The numbers below ten get no
        // blank in front to line up with it.
        tenLines << QStringLiteral("%1:   s%1.mp3").arg(i);
    }
    QTest::newRow("numbers without padding") << ten << tenLines << tenPaths;
}

void TestPlaylist::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(ByteList, paths);
    QTemporaryDir dir;
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), file));
    Playlist playlist;
    // Taken before the load and read after it, so the playlist must fill this same table and not
    // swap in another.
    const PathTable &songs = playlist.songs();
    QString error;
    QCOMPARE(loadInto(playlist, dir.path(), &error), lines);
    QVERIFY(error.isEmpty());
    for (int p = 0; p < paths.size(); ++p)
        QCOMPARE(songs.at(p), paths.at(p));
    // The first slot past the end must be unset. This holds because the playlist is new; after a
    // longer load the old slot would still be filled.
    QVERIFY(!songs.isSet(int(paths.size())));
}

void TestPlaylist::missingFileLoadsNothing()
{
    QTemporaryDir dir;
    Playlist playlist;
    // Starts with text so that the check below proves it was cleared: a missing file counts as an
    // empty playlist, not as an error.
    QString error = QStringLiteral("stale");
    QVERIFY(loadInto(playlist, dir.path(), &error).isEmpty());
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(PlaylistStore(dir.path()).filePath()));
}

void TestPlaylist::longFileLoadsCapacityAndKeepsFile()
{
    QTemporaryDir dir;
    QByteArray data;
    // Five lines more than the table can hold; the load must stop at the limit without failing.
    for (int i = 0; i < PathTable::Capacity + 5; ++i)
        data += "/m/" + QByteArray::number(i) + ".mp3\r\n";
    const QString file = PlaylistStore(dir.path()).filePath();
    QVERIFY(writeBytes(file, data));
    Playlist playlist;
    const PathTable &songs = playlist.songs();
    const QStringList lines = loadInto(playlist, dir.path());
    QCOMPARE(lines.size(), PathTable::Capacity);
    // Paths count from 0 and rows from 1, so the last of 10001 rows shows 10000.mp3.
    QCOMPARE(lines.last(), QStringLiteral("10001:   10000.mp3"));
    QCOMPARE(songs.at(PathTable::Capacity - 1), QByteArray("/m/10000.mp3"));
    // The five lines that found no slot must survive on disk, so loading may not write back the
    // shortened list.
    QCOMPARE(readBytes(file), data);
}

void TestPlaylist::shorterReloadKeepsHigherSlots()
{
    QTemporaryDir dir;
    Playlist playlist;
    const PathTable &songs = playlist.songs();
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), "/a\r\n/b\r\n/c\r\n"));
    loadInto(playlist, dir.path());
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), "/z\r\n"));
    // One row is shown after the reload, yet slots 1 and 2 still hold /b and /c from the first
    // load. A filled slot is therefore no proof that a row exists.
    QCOMPARE(loadInto(playlist, dir.path()).size(), 1);
    QCOMPARE(songs.at(0), QByteArray("/z"));
    QCOMPARE(songs.at(1), QByteArray("/b"));
    QCOMPARE(songs.at(2), QByteArray("/c"));
}

void TestPlaylist::pathBytesSurviveUndecodable()
{
    QTemporaryDir dir;
    // Neither byte is valid UTF-8 here. The table must keep them as they are, since a path that
    // went through a QString would no longer name the file.
    const QByteArray latin1Path("/m/caf\xe9 \xff.mp3");
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), latin1Path + "\r\n"));
    Playlist playlist;
    const PathTable &songs = playlist.songs();
    const QStringList lines = loadInto(playlist, dir.path());
    QCOMPARE(songs.at(0), latin1Path);
    QCOMPARE(lines.size(), 1);
    // Checks the start alone, because how an undecodable byte is shown is not fixed by this test.
    QVERIFY(lines.first().startsWith(QStringLiteral("1:   caf")));
}

void TestPlaylist::unreadableFileReportsError()
{
    QTemporaryDir dir;
    // A folder where the file should be: it exists but cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("songs.ini")));
    Playlist playlist;
    QString error;
    // The folder is there, so this is a failure and not the empty playlist of
    // missingFileLoadsNothing. The name is spelled out above and must match the one PlaylistStore
    // uses, or the load would find nothing and report no error.
    QVERIFY(loadInto(playlist, dir.path(), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPlaylist)
#include "tst_playlist.moc"
