// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/folderscan.h"
#include "playlist/playliststore.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ByteList = QList<QByteArray>;

class TestPlaylistStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void appendCreatesFile();
    void appendKeepsEveryLine_data();
    void appendKeepsEveryLine();
    void stationsBesideFilesRoundTrip();
    void appendRefusesLineBreak_data();
    void appendRefusesLineBreak();
    void unreadablePlaylistIsNotReplaced();
    void failedWriteLeavesPlaylist();
    void deleteEntry_data();
    void deleteEntry();
    void leftoverTempNeverLeaks();
    void clearRemovesFile();
    void tempFileIsNeverFollowed_data();
    void tempFileIsNeverFollowed();
    void oddPlaylistIsRefusedUntouched_data();
    void oddPlaylistIsRefusedUntouched();
    void linkedPlaylistIsWrittenThrough();
    void rewriteKeepsTheMode();
    void twoWritersLoseNothing();
    void songFiles_data();
    void songFiles();
    void folderScanByWhetherPlaylistExisted();
    void folderScanWithoutFolderWritesNothing();
    void folderScanOfMissingFolder();
    void folderScanOfFolderWithoutSongs();

private:
    QString playlist() const { return store().filePath(); }
    PlaylistStore store() const { return PlaylistStore(m_dir->path()); }
    void touch(const QString &relative);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlaylistStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPlaylistStore::touch(const QString &relative)
{
    const QString path = m_dir->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeBytes(path, "x"));
}

void TestPlaylistStore::appendCreatesFile()
{
    QVERIFY(store().append(QByteArray("/m/Song One.mp3")).ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/Song One.mp3\r\n"));
    QVERIFY(!QFile::exists(store().tempFilePath()));
}

void TestPlaylistStore::appendKeepsEveryLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("after lines") << QByteArray("/a\r\n/b\r\n") << QByteArray("/a\r\n/b\r\n/new.mp3\r\n");
    QTest::newRow("same path again") << QByteArray("/new.mp3\r\n") << QByteArray("/new.mp3\r\n/new.mp3\r\n");
    // Appending right after an unended last line would join the two paths.
    QTest::newRow("last line without end") << QByteArray("/a\r\n/b") << QByteArray("/a\r\n/b\r\n/new.mp3\r\n");
    QTest::newRow("lf lines kept as they are") << QByteArray("/a\n") << QByteArray("/a\n/new.mp3\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("/new.mp3\r\n");
}

void TestPlaylistStore::appendKeepsEveryLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(writeBytes(playlist(), before));
    QVERIFY(store().append(QByteArray("/new.mp3")).ok());
    QCOMPARE(readBytes(playlist()), after);
}

void TestPlaylistStore::stationsBesideFilesRoundTrip()
{
    // A station is its URL on a line of its own, beside file paths, and
    // reads back byte for byte; deleting one leaves the others as they were.
    const std::vector<QByteArray> lines{"/m/Song One.mp3", "http://radio.example:8000/live",
                                        "https://me:secret@radio.example/aac?id=1&q=%C3%A9", "/m/caf\xe9.wav",
                                        "http://[::1]:8000/;"};
    QVERIFY(store().append(lines.front()).ok());
    QVERIFY(store().append(std::vector<QByteArray>(lines.begin() + 1, lines.end())).ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/Song One.mp3\r\nhttp://radio.example:8000/live\r\n"
                                               "https://me:secret@radio.example/aac?id=1&q=%C3%A9\r\n"
                                               "/m/caf\xe9.wav\r\nhttp://[::1]:8000/;\r\n"));
    std::vector<QByteArray> read;
    QVERIFY(store().read(read, 100).ok());
    QCOMPARE(read, lines);
    QVERIFY(store().remove(1, "http://radio.example:8000/live").ok());
    QVERIFY(store().read(read, 100).ok());
    QCOMPARE(read, (std::vector<QByteArray>{lines[0], lines[2], lines[3], lines[4]}));
}

void TestPlaylistStore::appendRefusesLineBreak_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("lf") << QByteArray("/m/two\nlines.mp3");
    QTest::newRow("cr") << QByteArray("/m/two\rlines.mp3");
}

void TestPlaylistStore::appendRefusesLineBreak()
{
    QFETCH(QByteArray, path);
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    QVERIFY(!store().append(QByteArray(path)).ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n"));
}

void TestPlaylistStore::unreadablePlaylistIsNotReplaced()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songs.ini")));
    QVERIFY(!store().append(QByteArray("/a")).ok());
    QVERIFY(!store().remove(0, "/a").ok());
    QVERIFY(QFileInfo(playlist()).isDir());
}

void TestPlaylistStore::failedWriteLeavesPlaylist()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n/b\r\n"));
    // The temporary file cannot be created: a folder stands in its place.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    QVERIFY(!store().append(QByteArray("/c")).ok());
    QVERIFY(!store().remove(0, "/a").ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n/b\r\n"));
}

void TestPlaylistStore::deleteEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("first of five") << QByteArray("/A\r\n/B\r\n/C\r\n/D\r\n/E\r\n") << 0 << QByteArray("/A")
                                   << QByteArray("/B\r\n/C\r\n/D\r\n/E\r\n");
    QTest::newRow("only entry") << QByteArray("/A\r\n") << 0 << QByteArray("/A") << QByteArray();
    // The selected entry's own line goes, not an earlier line that contains it.
    QTest::newRow("longer line before it") << QByteArray("/m/a.mp3.bak\r\n/m/a.mp3\r\n") << 1 << QByteArray("/m/a.mp3")
                                           << QByteArray("/m/a.mp3.bak\r\n");
    QTest::newRow("second of a duplicate") << QByteArray("/x\r\n/y\r\n/x\r\n") << 2 << QByteArray("/x")
                                           << QByteArray("/x\r\n/y\r\n");
    QTest::newRow("file changed behind the list") << QByteArray("/y\r\n/z\r\n/q\r\n/z\r\n") << 0 << QByteArray("/z")
                                                  << QByteArray("/y\r\n/q\r\n/z\r\n");
    QTest::newRow("not in the file") << QByteArray("/a\r\n/b\r\n") << 0 << QByteArray("/gone")
                                     << QByteArray("/a\r\n/b\r\n");
    QTest::newRow("last line without end") << QByteArray("/a\r\n/b\r\n/c") << 0 << QByteArray("/a")
                                           << QByteArray("/b\r\n/c\r\n");
    QTest::newRow("lf file rewritten with crlf") << QByteArray("/a\n/b\n") << 1 << QByteArray("/b")
                                                 << QByteArray("/a\r\n");
    QTest::newRow("blank entry") << QByteArray("/a\r\n\r\n/b\r\n") << 1 << QByteArray() << QByteArray("/a\r\n/b\r\n");
}

void TestPlaylistStore::deleteEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(int, position);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, after);
    QVERIFY(writeBytes(playlist(), before));
    QVERIFY(store().remove(position, target).ok());
    QCOMPARE(readBytes(playlist()), after);
    QVERIFY(QFile::exists(playlist()));
    QVERIFY(!QFile::exists(store().tempFilePath()));
}

void TestPlaylistStore::leftoverTempNeverLeaks()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n/b\r\n"));
    QVERIFY(writeBytes(store().tempFilePath(), QByteArray("/stale\r\n").repeated(100)));
    QVERIFY(store().remove(0, "/a").ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/b\r\n"));
    QVERIFY(writeBytes(store().tempFilePath(), "/stale\r\n"));
    QVERIFY(store().append(QByteArray("/c")).ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/b\r\n/c\r\n"));
    QVERIFY(!QFile::exists(store().tempFilePath()));
}

void TestPlaylistStore::clearRemovesFile()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    QVERIFY(store().clear().ok());
    QVERIFY(!QFile::exists(playlist()));
    QVERIFY(store().clear().ok()); // nothing left to remove is fine
}

void TestPlaylistStore::songFiles_data()
{
    QTest::addColumn<bool>("allTypes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("new playlist: mp3 and wav") << false
                                               << QStringList{"a.b.mp3", "a.mp3", "b.wav", "SONG.MP3", "Song.Mp3"};
    QTest::newRow("existing playlist: all six")
        << true << QStringList{"a.b.mp3", "a.mp3", "b.wav", "c.mp2", "SONG.MP3", "Song.Mp3", "x.cda", "y.snd", "z.mp1"};
}

void TestPlaylistStore::songFiles()
{
    QFETCH(bool, allTypes);
    QFETCH(QStringList, names);
    const QString folder = m_dir->filePath(QStringLiteral("my.music"));
    for (const char *name : {"a.mp3", "b.wav", "c.mp2", "Song.Mp3", "SONG.MP3", "a.b.mp3", "song.mp3.bak", "readme",
                             "x.cda", "y.snd", "z.mp1", "notes.txt", "sub/inner.mp3"})
        touch(QStringLiteral("my.music/") + QLatin1String(name));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.mp3")));
    QString error;
    const std::vector<QByteArray> found = songFilesIn(QFile::encodeName(folder), allTypes, &error);
    QVERIFY(error.isEmpty());
    QStringList got;
    for (const QByteArray &path : found) {
        QVERIFY(path.startsWith(QFile::encodeName(folder) + '/'));
        got << QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    }
    QCOMPARE(got, names); // in this order: by name ignoring case, then by bytes
}

void TestPlaylistStore::folderScanByWhetherPlaylistExisted()
{
    for (const char *name : {"a.mp3", "b.wav", "c.mp2"})
        touch(QStringLiteral("songs/") + QLatin1String(name));
    PlaylistStore songsIni = store();
    const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("songs")));
    const QByteArray base = folder + '/';

    FolderScan first = addFolderSongs(songsIni, folder);
    QVERIFY(first.error.isEmpty());
    QVERIFY(!first.clearList);
    QCOMPARE(first.added, 2);
    QCOMPARE(readBytes(playlist()), base + "a.mp3\r\n" + base + "b.wav\r\n");

    FolderScan second = addFolderSongs(songsIni, folder);
    QVERIFY(second.clearList);
    QCOMPARE(second.added, 3);
    QCOMPARE(readBytes(playlist()), base + "a.mp3\r\n" + base + "b.wav\r\n" + base + "a.mp3\r\n" + base + "b.wav\r\n"
                                        + base + "c.mp2\r\n");
}

void TestPlaylistStore::folderScanWithoutFolderWritesNothing()
{
    PlaylistStore songsIni = store();
    const FolderScan scan = addFolderSongs(songsIni, QByteArray());
    QVERIFY(scan.clearList);
    QVERIFY(scan.error.isEmpty());
    QVERIFY(!QFile::exists(playlist()));
}

void TestPlaylistStore::folderScanOfMissingFolder()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    PlaylistStore songsIni = store();
    const FolderScan scan = addFolderSongs(songsIni, QFile::encodeName(m_dir->filePath(QStringLiteral("vanished"))));
    QVERIFY(scan.error.contains(QStringLiteral("vanished")));
    QCOMPARE(scan.added, 0);
    QVERIFY(scan.clearList); // the reload that follows shows the file once
    QCOMPARE(readBytes(playlist()), QByteArray("/a\r\n"));
}

void TestPlaylistStore::folderScanOfFolderWithoutSongs()
{
    touch(QStringLiteral("empty/readme.txt"));
    PlaylistStore songsIni = store();
    const FolderScan scan = addFolderSongs(songsIni, QFile::encodeName(m_dir->filePath(QStringLiteral("empty"))));
    QVERIFY(scan.error.isEmpty());
    QCOMPARE(scan.added, 0);
    QVERIFY(QFile::exists(playlist()));
    QCOMPARE(readBytes(playlist()), QByteArray());
}

namespace {

// Runs work on a thread of its own; false when it has not ended within ms
// (it is then left behind, stuck).
bool endsWithin(int ms, std::function<void()> work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

} // namespace

void TestPlaylistStore::tempFileIsNeverFollowed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another file") << QStringLiteral("link");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("fifo") << QStringLiteral("fifo");
}

void TestPlaylistStore::tempFileIsNeverFollowed()
{
    QFETCH(QString, kind);
    QVERIFY(writeBytes(playlist(), "/a\r\n/b\r\n"));
    const QString victim = m_dir->filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeBytes(victim, "precious\n"));
    const QByteArray temp = QFile::encodeName(store().tempFilePath());
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(victim).constData(), temp.constData()), 0);
    else if (kind == QLatin1String("dangling"))
        QCOMPARE(::symlink(QFile::encodeName(victim + QStringLiteral(".new")).constData(), temp.constData()), 0);
    else
        QCOMPARE(::mkfifo(temp.constData(), 0644), 0);
    const QString folder = m_dir->path();
    StoreResult appended;
    StoreResult removed;
    QVERIFY2(endsWithin(5000, [&] {
                 appended = PlaylistStore(folder).append(QByteArray("/c"));
                 removed = PlaylistStore(folder).remove(0, "/a");
             }),
             "a change hangs on what stands in the temporary file's place");
    QVERIFY(appended.ok());
    QVERIFY(removed.ok());
    QCOMPARE(readBytes(playlist()), QByteArray("/b\r\n/c\r\n"));
    QCOMPARE(readBytes(victim), QByteArray("precious\n"));
    QVERIFY(!QFile::exists(victim + QStringLiteral(".new")));
    QVERIFY(!QFileInfo::exists(store().tempFilePath()));
}

void TestPlaylistStore::oddPlaylistIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("larger than any playlist") << QStringLiteral("huge");
    QTest::newRow("a line longer than any path") << QStringLiteral("longline");
}

void TestPlaylistStore::oddPlaylistIsRefusedUntouched()
{
    QFETCH(QString, kind);
    const QByteArray file = QFile::encodeName(playlist());
    QByteArray before;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
    } else if (kind == QLatin1String("huge")) {
        QFile f(playlist()); // sparse: 100 MB that take no room
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(100) << 20));
    } else {
        before = "/a\r\n/" + QByteArray(PATH_MAX + 10, 'x') + "\r\n";
        QVERIFY(writeBytes(playlist(), before));
    }
    struct stat was;
    QCOMPARE(::lstat(file.constData(), &was), 0);
    const QString folder = m_dir->path();
    std::vector<QByteArray> lines{"stale"};
    StoreResult read, appended, removed;
    QVERIFY2(endsWithin(5000, [&] {
                 PlaylistStore store(folder);
                 read = store.read(lines, 10001);
                 appended = store.append(QByteArray("/c"));
                 removed = store.remove(0, "/a");
             }),
             "reading the playlist hangs");
    QVERIFY(!read.ok());
    QCOMPARE(read.file, playlist());
    QVERIFY(lines.empty());
    QVERIFY(!appended.ok());
    QVERIFY(!removed.ok());
    struct stat now;
    QCOMPARE(::lstat(file.constData(), &now), 0);
    QCOMPARE(now.st_mode, was.st_mode);
    QCOMPARE(now.st_size, was.st_size);
    QCOMPARE(now.st_ino, was.st_ino);
    if (!before.isEmpty())
        QCOMPARE(readBytes(playlist()), before);
}

void TestPlaylistStore::linkedPlaylistIsWrittenThrough()
{
    const QString real = m_dir->filePath(QStringLiteral("lists/mine.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(real).path()));
    QVERIFY(writeBytes(real, "/a\r\n"));
    QVERIFY(QFile::link(real, playlist()));
    QVERIFY(store().append(QByteArray("/b")).ok());
    QVERIFY(QFileInfo(playlist()).isSymLink()); // still the user's link
    QCOMPARE(readBytes(real), QByteArray("/a\r\n/b\r\n"));
    QVERIFY(store().remove(0, "/a").ok());
    QCOMPARE(readBytes(real), QByteArray("/b\r\n"));
    QVERIFY(QFileInfo(playlist()).isSymLink());
}

void TestPlaylistStore::rewriteKeepsTheMode()
{
    QVERIFY(writeBytes(playlist(), "/a\r\n"));
    const QByteArray file = QFile::encodeName(playlist());
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    QVERIFY(store().append(QByteArray("/b")).ok());
    QVERIFY(store().remove(0, "/a").ok());
    struct stat st;
    QCOMPARE(::stat(file.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestPlaylistStore::twoWritersLoseNothing()
{
    // Two programs append to one playlist at once; each says, line by line,
    // whether its append worked.
    QVERIFY(writeBytes(playlist(), QByteArray()));
    const int appends = 300;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(APPENDER_PATH), {m_dir->path(), QStringLiteral("one"), QString::number(appends)});
    second.start(QStringLiteral(APPENDER_PATH), {m_dir->path(), QStringLiteral("two"), QString::number(appends)});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    std::vector<QByteArray> lines;
    QVERIFY(store().read(lines, INT_MAX).ok());
    const QSet<QByteArray> present(lines.begin(), lines.end());
    QCOMPARE(present.size(), int(lines.size())); // no line twice
    int succeeded = 0;
    for (QProcess *p : {&first, &second}) {
        for (const QByteArray &report : p->readAllStandardOutput().split('\n')) {
            if (report.isEmpty())
                continue;
            const QList<QByteArray> word = report.split(' '); // "ok /one/17" or "failed /one/17"
            QCOMPARE(word.size(), 2);
            if (word[0] == "ok") {
                ++succeeded;
                QVERIFY2(present.contains(word[1]), word[1].constData());
            } else {
                QVERIFY2(!present.contains(word[1]), word[1].constData());
            }
        }
    }
    QCOMPARE(int(lines.size()), succeeded);
    QVERIFY(succeeded > appends); // both wrote, not just one of them
}

QTEST_GUILESS_MAIN(TestPlaylistStore)
#include "tst_playliststore.moc"
