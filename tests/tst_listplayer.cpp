// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeengine.h"
#include "playback/failurelimit.h"
#include "playback/listplayer.h"
#include "statuslog.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// An m3u's songs in order, on an engine that plays each to its end at once.
class TestListPlayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void entriesInOrderThenOneEnd();
    void failuresStopAtTheSharedLimit_data();
    void failuresStopAtTheSharedLimit();
    void aHeardSongResetsTheCount();
    void aNewNameDropsAQueuedFailure();
    void aRowThatFollowsComesUpAsNamed();

private:
    QByteArray list(const QByteArray &content);
    QByteArray wav(const QString &name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A new folder for each test, so names meant to be missing are not there from an earlier one.
void TestListPlayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// The list goes under one fixed name, which the tests rely on: a failure message must contain
// list.m3u, and one list names itself. A failed write ends the program with qFatal, since QVERIFY
// cannot be used in a function that returns a value.
QByteArray TestListPlayer::list(const QByteArray &content)
{
    const QString path = m_dir->filePath(QStringLiteral("list.m3u"));
    if (!writeBytes(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

QByteArray TestListPlayer::wav(const QString &name)
{
    const QString path = m_dir->filePath(name);
    if (!writeWav(path, 0.6))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

void TestListPlayer::entriesInOrderThenOneEnd()
{
    const QByteArray a = wav(QStringLiteral("a.wav"));
    const QByteArray b = wav(QStringLiteral("b.wav"));
    FakeEngine engine;
    // Made after the engine it refers to, so it is destroyed before it.
    ListPlayer player(engine);
    StatusLog started(player);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    QSignalSpy failed(&player, &ListPlayer::failed);
    QSignalSpy rows(&player, &ListPlayer::nextStarted);
    // a.wav is relative to the list's folder, b is a full path, and a.wav comes a second time:
    // both forms must resolve, and a repeated entry must play again. The header line is no song,
    // so the count is 3.
    const QByteArray m3u = list("#EXTM3U\na.wav\n" + b + "\na.wav\n");
    player.setFile(m3u);
    player.play();
    // In the list as soon as play() returns, and out of it again once the end is told.
    QVERIFY(player.inList());
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(started.entries.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(started.entries.at(i).song, (QList<QByteArray>{a, b, a}).at(i));
        QCOMPARE(started.entries.at(i).number, i + 1);
        QCOMPARE(started.entries.at(i).count, 3);
        QCOMPARE(started.entries.at(i).list, m3u);
    }
    QCOMPARE(rows.count(), 0); // the list's songs stay inside
    QVERIFY(!player.inList());
    // Time for a second end, which would be wrong, to arrive before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(ends.count(), 1);
}

void TestListPlayer::failuresStopAtTheSharedLimit_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<int>("failures"); // songs tried before the list stops
    QTest::newRow("shorter than the limit") << 3 << 3;
    // With a limit of ten this makes 12 songs, of which 10 are tried and 2 are left alone.
    QTest::newRow("longer than the limit") << MaxFailuresInARow + 2 << MaxFailuresInARow;
}

void TestListPlayer::failuresStopAtTheSharedLimit()
{
    QFETCH(int, songs);
    QFETCH(int, failures);
    QByteArray content;
    // None of these files is written, so each song tried is a failure.
    for (int i = 0; i < songs; ++i)
        content += "missing" + QByteArray::number(i) + ".wav\n";
    FakeEngine engine;
    ListPlayer player(engine);
    StatusLog status(player);
    QSignalSpy failed(&player, &ListPlayer::failed);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    player.setFile(list(content));
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
    // Two kinds of failure are told apart: the status log has one for each song tried, while the
    // player's failed signal comes once, for the list as a whole, and in place of endOfStream.
    QCOMPARE(status.failures.count(), failures);
    QCOMPARE(ends.count(), 0);
    // The message must name the number of songs really tried, 3 or the limit, and the list they
    // came from.
    QVERIFY2(failed.first().first().toString().contains(QStringLiteral("%1 songs in a row of list.m3u").arg(failures)),
             qPrintable(failed.first().first().toString()));
    QVERIFY(status.failures.first().contains(QStringLiteral("missing0.wav")));
    QCOMPARE(engine.state(), Engine::State::Stopped);
}

void TestListPlayer::aHeardSongResetsTheCount()
{
    // Nine failures, a song heard, nine more: never ten in a row.
    wav(QStringLiteral("good.wav"));
    QByteArray content;
    for (int round = 0; round < 2; ++round) {
        // One failure short of the limit, in each of two rounds. The factor 100 keeps the names
        // apart: with a limit of ten, gone0 to gone8 and then gone100 to gone108.
        for (int i = 0; i < MaxFailuresInARow - 1; ++i)
            content += "gone" + QByteArray::number(round * 100 + i) + ".wav\n";
        content += "good.wav\n";
    }
    FakeEngine engine;
    ListPlayer player(engine);
    QSignalSpy failed(&player, &ListPlayer::failed);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    StatusLog status(player);
    player.setFile(list(content));
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(failed.count(), 0);
    // With a limit of ten, 2 * 9 = 18 failures in total, well beyond the limit, yet the list
    // reaches its end because good.wav lies between them.
    QCOMPARE(status.failures.count(), 2 * (MaxFailuresInARow - 1));
}

void TestListPlayer::aNewNameDropsAQueuedFailure()
{
    const QByteArray self = list("list.m3u\n"); // refused: it lists itself
    const QByteArray good = wav(QStringLiteral("good.wav"));
    FakeEngine engine;
    ListPlayer player(engine);
    QSignalSpy failed(&player, &ListPlayer::failed);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    player.setFile(self);
    // The refusal is only queued here and would be delivered by the event loop. No event loop may
    // run before the next setFile, or the failure would arrive and the test would check nothing.
    player.play();
    QCOMPARE(failed.count(), 0); // never from inside play()
    player.setFile(good);
    player.play();
    // This wait does run the event loop, so a failure that had not been dropped would be counted
    // below.
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(failed.count(), 0);
}

void TestListPlayer::aRowThatFollowsComesUpAsNamed()
{
    // Rows named to follow come up one by one, as they were named; what
    // was named before each arrival still follows after it, untold again.
    const QByteArray a = wav(QStringLiteral("a.wav"));
    const QByteArray b = wav(QStringLiteral("b.wav"));
    const QByteArray c = wav(QStringLiteral("c.wav"));
    FakeEngine engine;
    ListPlayer player(engine);
    QSignalSpy next(&player, &ListPlayer::nextStarted);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    QList<PlaybackStatus> atArrival;
    // The status is copied inside the signal: afterwards the player moves on, and its status would
    // be that of a later song.
    connect(&player, &ListPlayer::nextStarted, this, [&] { atArrival << player.status(); });
    // Rows 4 and then 2, so the order of naming has to count, not the row numbers.
    const SongSequence upcoming =
        revisedSequence({}, {{b, 4, -1, 0, SongOrder::Shuffled}, {c, 2, -1, 0, SongOrder::Shuffled}});
    player.setFile(a, SongOrder::Shuffled);
    player.play();
    player.setUpcoming(upcoming);
    const quint64 begun = player.status().begun;
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(next.count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(next.at(i).first().value<UpcomingSong>(), upcoming.at(i));
        QCOMPARE(atArrival.at(i).named, upcoming.at(i).path);
        QCOMPARE(atArrival.at(i).song, upcoming.at(i).path);
        // begun goes up by one with each song: b arrives at begun + 1 and c at begun + 2.
        QCOMPARE(atArrival.at(i).begun, begun + quint64(i) + 1);
        QVERIFY(!atArrival.at(i).inList());
    }
    // c was named last and nothing followed it, so the engine still holds it after the end.
    QCOMPARE(engine.file(), c);
}

QTEST_GUILESS_MAIN(TestListPlayer)
#include "tst_listplayer.moc"
