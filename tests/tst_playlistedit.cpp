/*
 * Tests the functions that change the playlist file, without a window: appending a song, deleting
 * an entry, clearing, and adding the songs of a folder. The edits return an error text that is
 * empty on success, so a check for isEmpty() means it worked and !isEmpty() that it was refused or
 * failed. Changes pass through a temporary file in the same folder, and several tests block that
 * file or fill it beforehand. Each test and data row works in a new temporary folder made by
 * init().
 */
#include "app/module1.h"
#include "playlist/addfoldersongs.h"
#include "playlist/playlistedit.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using ByteList = QList<QByteArray>;

class TestPlaylistEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void appendCreatesFile();
    void appendKeepsEveryLine_data();
    void appendKeepsEveryLine();
    void appendRefusesLineBreak_data();
    void appendRefusesLineBreak();
    void unreadablePlaylistIsNotReplaced();
    void failedWriteLeavesPlaylist();
    void deleteEntry_data();
    void deleteEntry();
    void leftoverTempNeverLeaks();
    void clearRemovesFile();
    void songFiles_data();
    void songFiles();
    void folderScanByWhetherPlaylistExisted();
    void folderScanWithoutFolderWritesNothing();
    void folderScanOfMissingFolder();
    void folderScanOfFolderWithoutSongs();

private:
    QString playlist() const { return PlaylistFile::path(m_dir->path()); }
    void touch(const QString &relative);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Assigning the new folder destroys the QTemporaryDir of the test before, which removes its files
// from disk.
void TestPlaylistEdit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// Creates the parent folders as well: "my.music/sub/inner.mp3" makes both my.music and sub before
// the file is written.
void TestPlaylistEdit::touch(const QString &relative)
{
    const QString path = m_dir->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeBytes(path, "x"));
}

// With no playlist yet, the first append creates it. The temporary file must be gone afterwards.
void TestPlaylistEdit::appendCreatesFile()
{
    QVERIFY(PlaylistEdit::appendSong(m_dir->path(), "/m/Song One.mp3").isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/Song One.mp3\r\n"));
    QVERIFY(!QFile::exists(PlaylistEdit::tempPath(m_dir->path())));
}

void TestPlaylistEdit::appendKeepsEveryLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("after lines") << QByteArray("/a\r\n/b\r\n") << QByteArray("/a\r\n/b\r\n/new.mp3\r\n");
    QTest::newRow("same path again") << QByteArray("/new.mp3\r\n") << QByteArray("/new.mp3\r\n/new.mp3\r\n");
    // Appending right after an unended last line would join the two paths.
    QTest::newRow("last line without end") << QByteArray("/a\r\n/b") << QByteArray("/a\r\n/b\r\n/new.mp3\r\n");
    // An append copies the old bytes as they are and ends only its own line with CRLF, so a file
    // can hold both kinds of line end afterwards.
    QTest::newRow("lf lines kept as they are") << QByteArray("/a\n") << QByteArray("/a\n/new.mp3\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("/new.mp3\r\n");
}

void TestPlaylistEdit::appendKeepsEveryLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(writeBytes(playlist(), before));
    QVERIFY(PlaylistEdit::appendSong(m_dir->path(), "/new.mp3").isEmpty());
    QCOMPARE(readBytes(playlist()), after);
}

void TestPlaylistEdit::appendRefusesLineBreak_data()
{
    QTest::addColumn<QByteArray>("path");
    // Either character alone is enough to be refused, as each could be taken for a line end when
    // the playlist is read back.
    QTest::newRow("lf") << QByteArray("/m/two\nlines.mp3");
    QTest::newRow("cr") << QByteArray("/m/two\rlines.mp3");
}

void TestPlaylistEdit::appendRefusesLineBreak()
{
    QFETCH(QByteArray, path);
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    QVERIFY(!PlaylistEdit::appendSong(m_dir->path(), path).isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n"));
}

// A folder named songs.ini stands for a playlist that exists but cannot be read. It must not be
// taken for a missing one, because the edit would then write a new file in place of entries it
// never saw.
void TestPlaylistEdit::unreadablePlaylistIsNotReplaced()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songs.ini")));
    QVERIFY(!PlaylistEdit::appendSong(m_dir->path(), "/a").isEmpty());
    QVERIFY(!PlaylistEdit::deleteEntry(m_dir->path(), 0, "/a").isEmpty());
    QVERIFY(QFileInfo(playlist()).isDir());
}

void TestPlaylistEdit::failedWriteLeavesPlaylist()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n/b\r\n"));
    // The temporary file cannot be created: a folder stands in its place.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    // Both edits have to fail before they touch the playlist itself, so the old lines are all
    // still there.
    QVERIFY(!PlaylistEdit::appendSong(m_dir->path(), "/c").isEmpty());
    QVERIFY(!PlaylistEdit::deleteEntry(m_dir->path(), 0, "/a").isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n/b\r\n"));
}

// The entry is named by position and text together. If the line at the position equals the target,
// that line goes; if not, an equal line elsewhere does; if there is none, the file keeps its lines
// and no error is returned.
void TestPlaylistEdit::deleteEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("first of five") << QByteArray("/A\r\n/B\r\n/C\r\n/D\r\n/E\r\n") << 0 << QByteArray("/A")
                                   << QByteArray("/B\r\n/C\r\n/D\r\n/E\r\n");
    // Deleting the only line leaves an empty file, not a missing one.
    QTest::newRow("only entry") << QByteArray("/A\r\n") << 0 << QByteArray("/A") << QByteArray();
    // The selected entry's own line goes, not an earlier line that contains it.
    QTest::newRow("longer line before it") << QByteArray("/m/a.mp3.bak\r\n/m/a.mp3\r\n") << 1 << QByteArray("/m/a.mp3")
                                           << QByteArray("/m/a.mp3.bak\r\n");
    // The position decides between equal lines: row 2 goes and the /x at row 0 stays.
    QTest::newRow("second of a duplicate") << QByteArray("/x\r\n/y\r\n/x\r\n") << 2 << QByteArray("/x")
                                           << QByteArray("/x\r\n/y\r\n");
    // Row 0 holds /y instead of the expected /z, so the /z at row 1 is removed and the one at row
    // 3 stays.
    QTest::newRow("file changed behind the list") << QByteArray("/y\r\n/z\r\n/q\r\n/z\r\n") << 0 << QByteArray("/z")
                                                  << QByteArray("/y\r\n/q\r\n/z\r\n");
    QTest::newRow("not in the file") << QByteArray("/a\r\n/b\r\n") << 0 << QByteArray("/gone")
                                     << QByteArray("/a\r\n/b\r\n");
    // The remaining lines are written out anew, so /c gains the line end it lacked.
    QTest::newRow("last line without end") << QByteArray("/a\r\n/b\r\n/c") << 0 << QByteArray("/a")
                                           << QByteArray("/b\r\n/c\r\n");
    // Here delete differs from append, which leaves existing LF line ends as they are.
    QTest::newRow("lf file rewritten with crlf") << QByteArray("/a\n/b\n") << 1 << QByteArray("/b")
                                                 << QByteArray("/a\r\n");
    // A blank line counts as an entry with a position of its own. Skipping blanks would shift the
    // rows after it, and row 1 would then be /b.
    QTest::newRow("blank entry") << QByteArray("/a\r\n\r\n/b\r\n") << 1 << QByteArray() << QByteArray("/a\r\n/b\r\n");
}

// The file must exist and the temporary one must be gone in every case, also where no line
// matched.
void TestPlaylistEdit::deleteEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(int, position);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, after);
    QVERIFY(writeBytes(playlist(), before));
    QVERIFY(PlaylistEdit::deleteEntry(m_dir->path(), position, target).isEmpty());
    QCOMPARE(readBytes(playlist()), after);
    QVERIFY(QFile::exists(playlist()));
    QVERIFY(!QFile::exists(PlaylistEdit::tempPath(m_dir->path())));
}

// A temporary file left from an earlier run must be emptied before use. The stale text is 100
// times 8 bytes, far longer than the 4 bytes of the result, so writing over it without truncating
// would leave old lines at the end.
void TestPlaylistEdit::leftoverTempNeverLeaks()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n/b\r\n"));
    QVERIFY(writeBytes(PlaylistEdit::tempPath(m_dir->path()), QByteArray("/stale\r\n").repeated(100)));
    QVERIFY(PlaylistEdit::deleteEntry(m_dir->path(), 0, "/a").isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/b\r\n"));
    // The same for an append, which would show the stale line if it added to the leftover instead
    // of starting afresh.
    QVERIFY(writeBytes(PlaylistEdit::tempPath(m_dir->path()), "/stale\r\n"));
    QVERIFY(PlaylistEdit::appendSong(m_dir->path(), "/c").isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/b\r\n/c\r\n"));
    QVERIFY(!QFile::exists(PlaylistEdit::tempPath(m_dir->path())));
}

// Clearing removes the file itself, and clearing again with no file present is a success too.
void TestPlaylistEdit::clearRemovesFile()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    QVERIFY(PlaylistEdit::clearPlaylist(m_dir->path()).isEmpty());
    QVERIFY(!QFile::exists(playlist()));
    QVERIFY(PlaylistEdit::clearPlaylist(m_dir->path()).isEmpty()); // nothing left to remove is fine
}

void TestPlaylistEdit::songFiles_data()
{
    // With allTypes off only mp3 and wav count; with it on mp1, mp2, cda and snd are added. Upper
    // and lower case are treated alike, and only the last ending decides, so a.b.mp3 is a song and
    // song.mp3.bak is not.
    QTest::addColumn<bool>("allTypes");
    QTest::addColumn<QStringList>("names");
    const QStringList common{"SONG.MP3", "Song.Mp3", "a.b.mp3", "a.mp3", "b.wav"};
    QTest::newRow("new playlist: mp3 and wav") << false << common;
    QTest::newRow("existing playlist: all six")
        << true << QStringList{"SONG.MP3", "Song.Mp3", "a.b.mp3", "a.mp3", "b.wav", "c.mp2", "x.cda", "y.snd", "z.mp1"};
}

void TestPlaylistEdit::songFiles()
{
    QFETCH(bool, allTypes);
    QFETCH(QStringList, names);
    // The folder name has a dot itself, so an ending looked for in the whole path instead of the
    // file name would be wrong for "readme", which has none.
    const QString folder = m_dir->filePath(QStringLiteral("my.music"));
    for (const char *name : {"a.mp3", "b.wav", "c.mp2", "Song.Mp3", "SONG.MP3", "a.b.mp3", "song.mp3.bak", "readme",
                             "x.cda", "y.snd", "z.mp1", "notes.txt", "sub/inner.mp3"})
        touch(QStringLiteral("my.music/") + QLatin1String(name));
    // A folder with a song's ending must not be listed as a song. In the same way sub/inner.mp3
    // must stay out, because the search does not go down into subfolders.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.mp3")));
    QString error;
    const std::vector<QByteArray> found = songFilesIn(QFile::encodeName(folder), allTypes, &error);
    QVERIFY(error.isEmpty());
    QStringList got;
    for (const QByteArray &path : found) {
        // The paths come back whole, with the folder in front, as they are to be written to the
        // playlist.
        QVERIFY(path.startsWith(QFile::encodeName(folder) + '/'));
        got << QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    }
    got.sort(Qt::CaseInsensitive);
    names.sort(Qt::CaseInsensitive);
    QCOMPARE(got, names);
}

// Scans the same folder twice. The first time there is no playlist, so only mp3 and wav are taken;
// the scan itself creates the file, so the second time all types are.
void TestPlaylistEdit::folderScanByWhetherPlaylistExisted()
{
    for (const char *name : {"a.mp3", "b.wav", "c.mp2"})
        touch(QStringLiteral("songs/") + QLatin1String(name));
    Module1 module;
    module.folderpath = QFile::encodeName(m_dir->filePath(QStringLiteral("songs")));
    const QByteArray base = module.folderpath + '/';

    FolderScan first = AddFolderSongs(module, m_dir->path());
    QVERIFY(first.error.isEmpty());
    // clearList tells the caller whether to empty the shown rows before it reloads. With no
    // playlist before the scan it stays false.
    QVERIFY(!first.clearList);
    QCOMPARE(first.added, 2);
    QCOMPARE(readBytes(playlist()), base + "a.mp3\r\n" + base + "b.wav\r\n");

    FolderScan second = AddFolderSongs(module, m_dir->path());
    QVERIFY(second.clearList);
    // All three songs are added again without a check for repeats, so the file ends up with 2 + 3
    // = 5 lines, a.mp3 and b.wav twice.
    QCOMPARE(second.added, 3);
    QCOMPARE(readBytes(playlist()), base + "a.mp3\r\n" + base + "b.wav\r\n" + base + "a.mp3\r\n" + base + "b.wav\r\n"
                                        + base + "c.mp2\r\n");
}

// The folder path is left unset, which is not an error. Nothing may be written, not even an empty
// playlist.
void TestPlaylistEdit::folderScanWithoutFolderWritesNothing()
{
    Module1 module;
    const FolderScan scan = AddFolderSongs(module, m_dir->path());
    QVERIFY(scan.clearList);
    QVERIFY(scan.error.isEmpty());
    QVERIFY(!QFile::exists(playlist()));
}

// A folder that is set but no longer there is an error, unlike an unset one, and the message has
// to name it. The existing playlist keeps its bytes.
void TestPlaylistEdit::folderScanOfMissingFolder()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    Module1 module;
    module.folderpath = QFile::encodeName(m_dir->filePath(QStringLiteral("vanished")));
    const FolderScan scan = AddFolderSongs(module, m_dir->path());
    QVERIFY(scan.error.contains(QStringLiteral("vanished")));
    QCOMPARE(scan.added, 0);
    QVERIFY(scan.clearList); // the reload that follows shows the file once
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n"));
}

// A folder that can be read but holds no songs is no error either. In contrast to the unset
// folder, the scan does create the playlist, empty.
void TestPlaylistEdit::folderScanOfFolderWithoutSongs()
{
    touch(QStringLiteral("empty/readme.txt"));
    Module1 module;
    module.folderpath = QFile::encodeName(m_dir->filePath(QStringLiteral("empty")));
    const FolderScan scan = AddFolderSongs(module, m_dir->path());
    QVERIFY(scan.error.isEmpty());
    QCOMPARE(scan.added, 0);
    QVERIFY(QFile::exists(playlist()));
    QCOMPARE(readBytes(playlist()), QByteArray());
}

// None of these tests shows a widget, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestPlaylistEdit)
#include "tst_playlistedit.moc"
