// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnesscache.h"
#include "playback/songfactsreader.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The measures kept between runs: one line appended a measure, the log
// written anew now and then, shared by players, and left alone when it is
// something other than the player's own file.
class TestLoudnessCache : public QObject
{
    Q_OBJECT
private slots:
    void aMeasureIsOneLineAppended();
    void deadLinesAreCompactedAway();
    void twoCachesKeepEachOthersMeasures();
    void twoProcessesKeepEachOthersMeasures();
    void onlyTheNewestOfALargeLogIsRead();
    void whatIsNoFileIsLeftAlone_data();
    void whatIsNoFileIsLeftAlone();
    void theFirstSongNeverWaitsForTheCache();

private:
    // Only builds a path and creates nothing, so tests that fork or write a log of their own call
    // mkpath first.
    QString folder(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // One temporary folder serves every test of this object, so each test takes a subfolder name
    // of its own to keep its logs apart.
    QTemporaryDir m_dir;
};

namespace {

// Path, size and modification time all differ with i, so two keys match only for the same number.
// No such song exists on disk; song(1) is /music/song1.ogg, size 1001, time 5001.
FileKey song(int i)
{
    return {"/music/song" + QByteArray::number(i) + ".ogg", 1000 + i, 5000 + i};
}

// Counts what the log holds, dead lines included: a song measured twice counts twice. The last
// newline leaves an empty piece after the split, which is skipped like the header.
qsizetype measureLines(const QByteArray &log)
{
    qsizetype n = 0;
    for (const QByteArray &line : log.split('\n'))
        n += !line.isEmpty() && !line.startsWith('#');
    return n;
}

} // namespace

void TestLoudnessCache::aMeasureIsOneLineAppended()
{
    const QString file = folder("append") + QStringLiteral("/loudness");
    LoudnessCache cache(file);
    cache.load();
    QVERIFY(cache.insert(song(1), {-3, 0.5}));
    // Taken after the first insert, so the making of the file and its header is not mistaken for
    // part of an append.
    QByteArray before = readBytes(file);
    for (int i = 2; i <= 5; ++i) {
        QVERIFY(cache.insert(song(i), {-double(i), 0.5}));
        const QByteArray now = readBytes(file);
        // What was there stays as it was: the new measure is one line after it.
        QVERIFY(now.startsWith(before));
        QCOMPARE(now.mid(before.size()).count('\n'), 1);
        QVERIFY(now.mid(before.size()).endsWith("/music/song" + QByteArray::number(i) + ".ogg\n"));
        before = now;
    }
    // A new cache on the same path has only the file to go by, so what it finds was really
    // written.
    LoudnessCache again(file);
    again.load();
    for (int i = 1; i <= 5; ++i)
        QVERIFY(again.find(song(i)));
}

void TestLoudnessCache::deadLinesAreCompactedAway()
{
    const QString file = folder("compact") + QStringLiteral("/loudness");
    LoudnessCache cache(file);
    cache.load();
    // Ten songs measured again and again: most lines die.
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < 10; ++i)
            QVERIFY(cache.insert(song(i), {-double(round) / 4, 0.25}));
    // Written anew each time dead lines outnumber live ones past the first 64 lines.
    QVERIFY2(measureLines(readBytes(file)) <= 65, qPrintable(QString::number(measureLines(readBytes(file)))));
    LoudnessCache again(file);
    again.load();
    for (int i = 0; i < 10; ++i) {
        const std::optional<MeasuredGain> found = again.find(song(i));
        QVERIFY(found);
        // The last round is 39, so the newest gain is -39 / 4 = -9.75. Quarters are exact both in
        // binary and in two decimals, so no rounding blurs the comparison.
        QCOMPARE(found->gainDb, -39.0 / 4);
    }
    // Asked for: the live lines alone.
    QVERIFY(cache.compact());
    QCOMPARE(measureLines(readBytes(file)), qsizetype(10));
    QVERIFY(readBytes(file).startsWith("# musicplayer loudness 1"));
}

void TestLoudnessCache::twoCachesKeepEachOthersMeasures()
{
    const QString file = folder("shared") + QStringLiteral("/loudness");
    LoudnessCache first(file);
    LoudnessCache second(file);
    // Both load before either has written, so neither starts with the other's measures in memory.
    // A rewrite made from one cache's memory alone would lose the other's lines.
    first.load();
    second.load();
    // Interleaved, each measuring its own songs often enough to rewrite the log.
    for (int round = 0; round < 30; ++round)
        for (int i = 0; i < 5; ++i) {
            // The gains have opposite signs, so a measure filed under the wrong player's song
            // would show.
            QVERIFY(first.insert(song(i), {double(round), 0.5}));
            QVERIFY(second.insert(song(100 + i), {-double(round), 0.5}));
        }
    QVERIFY(first.compact());
    LoudnessCache third(file);
    third.load();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(third.find(song(i))->gainDb, 29.0);
        QCOMPARE(third.find(song(100 + i))->gainDb, -29.0);
    }
    // Five songs from each cache, one live line apiece, though only the first was asked to
    // compact.
    QCOMPARE(measureLines(readBytes(file)), qsizetype(10));
}

void TestLoudnessCache::twoProcessesKeepEachOthersMeasures()
{
    const QString file = folder("processes") + QStringLiteral("/loudness");
    // Made before the fork, so both children start with the folder in place.
    QVERIFY(QDir().mkpath(folder("processes")));
    // Two players at once, each rewriting the log now and then.
    QList<pid_t> children;
    for (int player = 0; player < 2; ++player) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // The child checks with a plain flag and leaves by _exit: a failed QVERIFY would only
        // return into the test runner and go on with the tests there, and a normal exit could run
        // cleanup that belongs to the parent.
        if (pid == 0) {
            LoudnessCache cache(file);
            cache.load();
            // insert stands left of the && below, so later measures are still tried after one has
            // failed, and one failure is enough for exit status 1.
            bool ok = true;
            for (int round = 0; round < 50; ++round)
                for (int i = 0; i < 8; ++i)
                    ok = cache.insert(song(player * 100 + i), {double(round), 0.5}) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children << pid;
    }
    // Both children must have ended before the log is read, or the last round, 49, might not be
    // there yet.
    for (pid_t pid : std::as_const(children)) {
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    LoudnessCache after(file);
    after.load();
    for (int player = 0; player < 2; ++player)
        for (int i = 0; i < 8; ++i) {
            const std::optional<MeasuredGain> found = after.find(song(player * 100 + i));
            QVERIFY2(found, qPrintable(QStringLiteral("player %1, song %2").arg(player).arg(i)));
            QCOMPARE(found->gainDb, 49.0);
        }
}

void TestLoudnessCache::onlyTheNewestOfALargeLogIsRead()
{
    const QString file = folder("large") + QStringLiteral("/loudness");
    QVERIFY(QDir().mkpath(folder("large")));
    QByteArray log = "# musicplayer loudness 1\n";
    int lines = 0;
    // Goes 1 MiB past the read limit, so the first lines surely lie outside the newest part.
    // Afterwards lines is the count and song(lines - 1) the last one written.
    while (log.size() <= LoudnessCache::MaxReadBytes + (1 << 20)) {
        const FileKey key = song(lines++);
        // Tabs part the fields and the path comes last: song(0) gives 1000, 5000, -1.00, 0.500000,
        // /music/song0.ogg.
        log += QByteArray::number(key.size) + '\t' + QByteArray::number(key.modifiedNs) + "\t-1.00\t0.500000\t"
            + key.path + '\n';
    }
    QVERIFY(writeBytes(file, log));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("only its newest measures are read")));
    LoudnessCache cache(file);
    cache.load();
    QVERIFY(cache.find(song(lines - 1)));
    QVERIFY(!cache.find(song(0)));
    // Written anew within its bound, the newest kept.
    const QByteArray now = readBytes(file);
    // Neither insert nor compact was called, so it is loading that shrank the file.
    QVERIFY2(now.size() <= LoudnessCache::MaxKeptBytes, qPrintable(QString::number(now.size())));
    QVERIFY(now.endsWith(song(lines - 1).path + '\n'));
    LoudnessCache again(file);
    again.load();
    QVERIFY(again.find(song(lines - 1)));
}

void TestLoudnessCache::whatIsNoFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("where"); // the name under the cache's folder planted
    QTest::addColumn<QString>("kind");
    // Plants each kind in place of the folder, the log and the lock. A folder named musicplayer is
    // left out, as a folder is what belongs there.
    for (const char *where : {"musicplayer", "musicplayer/loudness", "musicplayer/loudness.lock"})
        for (const QString &kind : PlantedFile::kinds())
            if (kind != QLatin1String("folder") || QByteArray(where) != "musicplayer")
                QTest::addRow("%s %s", where, qPrintable(kind)) << QString::fromLatin1(where) << kind;
}

void TestLoudnessCache::whatIsNoFileIsLeftAlone()
{
    QFETCH(QString, where);
    QFETCH(QString, kind);
    // The row's tag gives each row its own base, so nothing planted for one is met by another.
    const QString base = folder("alone") + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    if (where != QLatin1String("musicplayer"))
        QVERIFY(QDir().mkpath(base + QStringLiteral("/musicplayer")));
    // A proper log beside the planted lock, with size 1 and time 2, the key looked up at the end.
    if (where == QLatin1String("musicplayer/loudness.lock"))
        QVERIFY(writeBytes(base + QStringLiteral("/musicplayer/loudness"), "1\t2\t-4.00\t0.5\t/music/kept.ogg\n"));
    const PlantedFile planted(kind, base + QLatin1Char('/') + where, base + QStringLiteral("/user"));
    QVERIFY(planted.made);
    // Absorbs one warning and fails the test if it never comes. With failOnWarning after it, a
    // second warning from the inserts or compact fails too, so the user is told just once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left alone; measures are kept for this run only")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    LoudnessCache cache(base + QStringLiteral("/musicplayer/loudness"));
    cache.load();
    QVERIFY(cache.isLoaded());
    // False means not written to the file; the measure still stays in memory.
    QVERIFY(!cache.insert(song(1), {-2, 0.5}));
    QVERIFY(!cache.insert(song(2), {-2, 0.5}));
    QVERIFY(!cache.compact());
    // Kept for this run all the same.
    QVERIFY(cache.find(song(1)));
    if (where == QLatin1String("musicplayer/loudness.lock"))
        QVERIFY(cache.find({"/music/kept.ogg", 1, 2})); // read needs no lock
    QVERIFY2(planted.changed().isEmpty(), qPrintable(planted.changed()));
}

void TestLoudnessCache::theFirstSongNeverWaitsForTheCache()
{
    // The cache a FIFO no one writes: the song is read at once, and the
    // meter's thread gives up on the cache rather than wait on it.
    const QString cache = folder("fifo");
    // Opening a FIFO for reading normally blocks until a writer opens it, so a careless open would
    // hang here.
    const PlantedFile fifo(QStringLiteral("FIFO"), cache + QStringLiteral("/loudness"), folder("fifo-user"));
    QVERIFY(fifo.made);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is a FIFO - left alone")));
    LoudnessSettings settings;
    settings.cacheFolder = cache;
    settings.measureUntagged = true;
    SongFactsReader loudness(settings);
    const QString wav = folder("song.wav");
    QVERIFY(writeWav(wav, 0.2));
    const int fd = ::open(QFile::encodeName(wav).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    UpcomingSong upcoming;
    upcoming.path = QFile::encodeName(wav);
    const SongFacts facts = loudness.read(fd, upcoming);
    ::close(fd);
    // No measure is at hand yet, so the song gets no gain change.
    QCOMPARE(facts.gainDb, 0.0);
    // Loading ends on another thread, hence the polling; if it were stuck on the FIFO, this would
    // time out.
    QTRY_VERIFY_WITH_TIMEOUT(loudness.measuresLoaded(), 10000);
    QVERIFY2(fifo.changed().isEmpty(), qPrintable(fifo.changed()));
}

QTEST_GUILESS_MAIN(TestLoudnessCache)
#include "tst_loudnesscache.moc"
