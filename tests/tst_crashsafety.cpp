// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playliststore.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <vector>

// A process killed at any moment while it changes the playlist leaves a
// complete playlist behind: never empty, never a torn line.
class TestCrashSafety : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLeavesCompletePlaylist();
    void killedSortLeavesCompletePlaylist();
};

// Each round starts the writer on the same playlist, kills it at a random moment and checks what
// lies on the disk. The playlist is not restored between rounds, so each child starts from what
// the last kill left.
void TestCrashSafety::killedWriterLeavesCompletePlaylist()
{
    QTemporaryDir dir;
    const QString songs = dir.filePath(QStringLiteral("album"));
    QVERIFY(QDir().mkpath(songs));
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeBytes(songs + QStringLiteral("/s%1.mp3").arg(i), "x"));
    QByteArray initial;
    // A long playlist takes time to write, which gives the kills a chance to fall into the
    // writing.
    for (int i = 0; i < 10001; ++i)
        initial += "/m/orig" + QByteArray::number(i) + ".mp3\r\n";
    const QString playlist = PlaylistStore(dir.path()).filePath();
    QVERIFY(writeBytes(playlist, initial));

    // The pattern is anchored at both ends, so neither a cut line such as "/m/orig12" nor two
    // lines run together can match. The folder's path is escaped because it may hold characters
    // with a meaning in a pattern.
    const QRegularExpression entry(QStringLiteral("^(/m/(orig|new)\\d+\\.mp3|%1/s\\d+\\.mp3)$")
                                       .arg(QRegularExpression::escape(songs)));
    // The fixed seed gives the same delays in each run, though where the child is by then still
    // varies.
    QRandomGenerator random(20261222);
    int midWrite = 0;
    const int kills = 40;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(QStringLiteral(CHURN_PATH), {dir.path(), songs});
        QVERIFY(child.waitForStarted());
        // The child's first output shows that it is at work; the delay counts from there and not
        // from the start of the process.
        QVERIFY(child.waitForReadyRead(10000));
        // From 5 to 119 ms, as the upper bound is not included.
        QTest::qSleep(int(random.bounded(5, 120)));
        QCOMPARE(child.state(), QProcess::Running); // it died by itself: see its output
        // Looked at just before the kill. The child may finish or begin a write in between, so the
        // count below is near, not exact.
        const bool tempPresent = QFile::exists(PlaylistStore(dir.path()).tempFilePath());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        midWrite += tempPresent;

        const QByteArray data = readBytes(playlist);
        QVERIFY2(data.size() > 0, "the playlist is empty");
        QVERIFY2(data.endsWith("\r\n"), "the last line is torn");
        const std::vector<QByteArray> lines = PlaylistStore::splitLines(data, 1 << 30);
        // A file cut exactly at a line's end would pass the checks of its lines; the count is what
        // notices the lost rest.
        QVERIFY(lines.size() > 9000);
        for (const QByteArray &line : lines)
            QVERIFY2(entry.match(QString::fromUtf8(line)).hasMatch(), line.constData());
    }
    qInfo("%d of %d kills came while a new playlist was being written", midWrite, kills);
    // If no kill had met a write in progress, the rounds above would have shown nothing.
    QVERIFY(midWrite > 0);
}

void TestCrashSafety::killedSortLeavesCompletePlaylist()
{
    // Killed while it sorts, reverses or shuffles: the file is the old order
    // or the new, every entry once, never a mix or a torn line.
    QTemporaryDir dir;
    std::vector<QByteArray> entries;
    QByteArray initial;
    for (int i = 0; i < 10001; ++i) {
        entries.push_back("/m/song " + QByteArray::number(i) + ".mp3");
        initial += entries.back() + "\r\n";
    }
    // Both sides are sorted by bytes before they are compared, so "song 10" stands before "song 2"
    // in both and the order in the file does not matter.
    std::sort(entries.begin(), entries.end());
    const QString playlist = PlaylistStore(dir.path()).filePath();
    QVERIFY(writeBytes(playlist, initial));
    QRandomGenerator random(20261226);
    int midWrite = 0;
    const int kills = 30;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        // The word "sort" stands where the other test passes its folder of songs.
        child.start(QStringLiteral(CHURN_PATH), {dir.path(), QStringLiteral("sort")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QTest::qSleep(int(random.bounded(5, 120)));
        QCOMPARE(child.state(), QProcess::Running); // it died by itself: see its output
        const bool tempPresent = QFile::exists(PlaylistStore(dir.path()).tempFilePath());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        midWrite += tempPresent;

        const QByteArray data = readBytes(playlist);
        QVERIFY2(data.endsWith("\r\n"), "the last line is torn");
        std::vector<QByteArray> lines = PlaylistStore::splitLines(data, 1 << 30);
        std::sort(lines.begin(), lines.end());
        // Equality covers the number of entries and their text, so one lost, doubled or cut entry
        // is enough to fail.
        QVERIFY2(lines == entries, "entries were lost or doubled");
    }
    // This number is just reported; unlike the other test, this one does not demand that a kill
    // met a write.
    qInfo("%d of %d kills came while a new order was being written", midWrite, kills);
}

// No window is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
