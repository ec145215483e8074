// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songtimeline.h"

#include <QTest>

// The rules of songs read ahead, on a clock the test turns: when a song's
// sound is due, what a pause does to it, which songs are still wanted after
// a change, where the playing song is meanwhile.
class TestSongTimeline : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aStartIsDueOnPlayedTime();
    void aPauseAtAJoinHoldsTheChangeBack();
    void changesMakeSongsStale_data();
    void changesMakeSongsStale();
    void shortSongsAreReadAheadWithoutTheMainThread();
    void aTakeOfWhatIsNoLongerNextIsRefused();
    void theAdvancedSequenceKeepsWhatWasReadAhead();
    void positionRunsOnPlayedTimeUpToTheEnd();
    void anErrorWaitsForTheEndOfThePlayingSong();
    void anErrorBeforeTheNextSongReachesTheOutput_data();
    void anErrorBeforeTheNextSongReachesTheOutput();
    void aSeekReadsTheSameNextSongAgain();
    void anEndBringsSongsNotYetDue();
    void aClosedPlanReadsNothingMore();

private:
    struct FakeClock : PlaybackClock
    {
        qint64 now = 1000;
        qint64 nowMs() const override { return now; }
    };
    static SongSequence sequence(const QList<QByteArray> &paths, const SongSequence &before = {});
    // Takes the next song of the plan, as the streaming thread does.
    bool takeNext();

    FakeClock m_clock;
    std::unique_ptr<SongTimeline> m_timeline;
};

SongSequence TestSongTimeline::sequence(const QList<QByteArray> &paths, const SongSequence &before)
{
    SongSequence songs;
    for (int i = 0; i < paths.size(); ++i)
        songs.append({paths[i], i + 1});
    return revisedSequence(before, songs);
}

bool TestSongTimeline::takeNext()
{
    const std::optional<UpcomingSong> next = m_timeline->nextToTake();
    return next && m_timeline->take(*next);
}

void TestSongTimeline::init()
{
    m_clock.now = 1000;
    m_timeline = std::make_unique<SongTimeline>(m_clock);
    m_timeline->open();
}

void TestSongTimeline::aStartIsDueOnPlayedTime()
{
    m_timeline->setPlan(sequence({"b"}));
    QVERIFY(takeNext());
    QCOMPARE(m_timeline->msUntilDue(), -1); // its sound has not reached the output
    m_timeline->firstSampleDue(300);
    QCOMPARE(m_timeline->msUntilDue(), 300);
    m_clock.now += 299;
    QVERIFY(!m_timeline->arrive(true));
    m_clock.now += 1;
    const auto arrival = m_timeline->arrive(true);
    QVERIFY(arrival && arrival->wanted);
    QCOMPARE(arrival->taken.song.path, QByteArray("b"));
    QVERIFY(m_timeline->readAhead().isEmpty());
}

void TestSongTimeline::aPauseAtAJoinHoldsTheChangeBack()
{
    m_timeline->setPlan(sequence({"b"}));
    QVERIFY(takeNext());
    m_timeline->firstSampleDue(200);
    m_clock.now += 150;
    m_timeline->pause();
    QCOMPARE(m_timeline->msUntilDue(), -1);
    m_clock.now += 10000; // paused: no time is played
    QVERIFY(!m_timeline->arrive(true));
    m_timeline->resume();
    QCOMPARE(m_timeline->msUntilDue(), 50);
    m_clock.now += 50;
    QVERIFY(m_timeline->arrive(true));
}

void TestSongTimeline::changesMakeSongsStale_data()
{
    QTest::addColumn<QList<QByteArray>>("after"); // what follows the playing song after the change
    QTest::addColumn<int>("wanted");             // of the two read ahead, b then c
    QTest::newRow("nothing changes") << QList<QByteArray>{"b", "c", "d"} << 2;
    QTest::newRow("a later song changes") << QList<QByteArray>{"b", "c", "x"} << 2;
    QTest::newRow("the second changes") << QList<QByteArray>{"b", "x"} << 1;
    QTest::newRow("the first changes") << QList<QByteArray>{"x", "c"} << 0;
    QTest::newRow("nothing follows any more") << QList<QByteArray>{} << 0;
    QTest::newRow("the first only") << QList<QByteArray>{"b"} << 1;
}

void TestSongTimeline::changesMakeSongsStale()
{
    QFETCH(QList<QByteArray>, after);
    QFETCH(int, wanted);
    const SongSequence before = sequence({"b", "c", "d"});
    m_timeline->setPlan(before);
    QVERIFY(takeNext());
    QVERIFY(takeNext());
    QCOMPARE(m_timeline->setPlan(sequence(after, before)), qsizetype(wanted));
    for (int i = 0; i < 2; ++i) {
        const auto arrival = m_timeline->arrive(false);
        QVERIFY(arrival);
        QCOMPARE(arrival->wanted, i < wanted);
        if (!arrival->wanted)
            return; // the player stops there: nothing after a stale song is heard
    }
    // Both still wanted: the plan goes on after them.
    QCOMPARE(m_timeline->nextToTake().has_value(), after.size() > 2);
}

void TestSongTimeline::shortSongsAreReadAheadWithoutTheMainThread()
{
    // Songs shorter than what the output holds: each is read to its end
    // before the one before it is heard.
    m_timeline->setPlan(sequence({"b", "c", "d", "e", "f"}));
    for (int i = 0; i < 5; ++i)
        QVERIFY(takeNext());
    QVERIFY(!takeNext());
    QCOMPARE(m_timeline->readAhead().size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_timeline->readAhead()[i].index, qint64(i + 1));
}

void TestSongTimeline::aTakeOfWhatIsNoLongerNextIsRefused()
{
    m_timeline->setPlan(sequence({"b"}));
    const std::optional<UpcomingSong> next = m_timeline->nextToTake();
    QVERIFY(next);
    m_timeline->setPlan(sequence({"x"})); // changed between the look and the take
    QVERIFY(!m_timeline->take(*next));
    QVERIFY(m_timeline->readAhead().isEmpty());
}

void TestSongTimeline::theAdvancedSequenceKeepsWhatWasReadAhead()
{
    // b is heard; the player then says what follows b: c (read ahead
    // already) and d. c stays wanted, and d is read next.
    const SongSequence first = sequence({"b", "c"});
    m_timeline->setPlan(first);
    QVERIFY(takeNext());
    QVERIFY(takeNext());
    QVERIFY(m_timeline->arrive(false)->wanted);
    SongSequence following = first.mid(1);
    following.append({"d", 4});
    QCOMPARE(m_timeline->setPlan(revisedSequence(first.mid(1), following)), 1);
    QCOMPARE(m_timeline->nextToTake()->path, QByteArray("d"));
    QVERIFY(m_timeline->arrive(false)->wanted);
}

void TestSongTimeline::positionRunsOnPlayedTimeUpToTheEnd()
{
    m_timeline->setPlan(sequence({"b"}));
    m_timeline->noticeTaken(100); // nothing was taken: nothing to follow on the clock
    QVERIFY(!m_timeline->estimatesPosition());
    QVERIFY(takeNext());
    m_timeline->noticeTaken(1200);
    QVERIFY(m_timeline->estimatesPosition());
    m_clock.now += 300;
    QCOMPARE(m_timeline->estimatedPosition(2000), 1500);
    m_timeline->pause();
    m_clock.now += 5000;
    QCOMPARE(m_timeline->estimatedPosition(2000), 1500);
    m_timeline->resume();
    m_clock.now += 900;
    QCOMPARE(m_timeline->estimatedPosition(2000), 2000); // no further than its length
    QCOMPARE(m_timeline->estimatedPosition(0), 2400);    // unknown length: as far as played
    // A second take says nothing new of the playing song.
    m_timeline->noticeTaken(0);
    QCOMPARE(m_timeline->estimatedPosition(0), 2400);
}

void TestSongTimeline::anErrorWaitsForTheEndOfThePlayingSong()
{
    QCOMPARE(m_timeline->msLeftOfPlaying(2000), 0); // nothing read ahead: the error is the playing song's
    m_timeline->setPlan(sequence({"broken"}));
    QVERIFY(takeNext());
    m_timeline->noticeTaken(1200);
    QCOMPARE(m_timeline->msLeftOfPlaying(2000), 800);
    QCOMPARE(m_timeline->msLeftOfPlaying(0), 0); // unknown length: at once
    m_clock.now += 500;
    QCOMPARE(m_timeline->msLeftOfPlaying(2000), 300);
    m_clock.now += 500;
    QCOMPARE(m_timeline->msLeftOfPlaying(2000), 0);
}

void TestSongTimeline::anErrorBeforeTheNextSongReachesTheOutput_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("lastPositionMs");
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("first look: the rest of the song") << qint64(2000) << qint64(1200) << qint64(-1) << qint64(800);
    QTest::newRow("the sink moved on") << qint64(2000) << qint64(1900) << qint64(1200) << qint64(100);
    QTest::newRow("the sink stood still: its end has played") << qint64(2000) << qint64(1900) << qint64(1900)
                                                               << qint64(0);
    QTest::newRow("past the length") << qint64(2000) << qint64(2100) << qint64(-1) << qint64(0);
    QTest::newRow("unknown length: at once") << qint64(0) << qint64(1200) << qint64(-1) << qint64(0);
}

void TestSongTimeline::anErrorBeforeTheNextSongReachesTheOutput()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, positionMs);
    QFETCH(qint64, lastPositionMs);
    QFETCH(qint64, waitMs);
    QCOMPARE(m_timeline->msBeforeErrorIsTold(durationMs, positionMs, lastPositionMs), 0); // nothing read ahead
    m_timeline->setPlan(sequence({"broken"}));
    QVERIFY(takeNext());
    m_timeline->noticeTaken(positionMs);
    QCOMPARE(m_timeline->msBeforeErrorIsTold(durationMs, positionMs, lastPositionMs), waitMs);
    // Once its first sample is due, played time says how much is left.
    m_timeline->firstSampleDue(0);
    m_clock.now += 500;
    QCOMPARE(m_timeline->msBeforeErrorIsTold(durationMs, positionMs, lastPositionMs),
             durationMs > 0 ? qMax<qint64>(0, durationMs - positionMs - 500) : 0);
}

void TestSongTimeline::aSeekReadsTheSameNextSongAgain()
{
    m_timeline->setPlan(sequence({"b", "c"}));
    QVERIFY(takeNext());
    m_timeline->noticeTaken(1900);
    m_timeline->reopen();
    QVERIFY(m_timeline->readAhead().isEmpty());
    QVERIFY(!m_timeline->estimatesPosition());
    QCOMPARE(m_timeline->nextToTake()->path, QByteArray("b"));
    QVERIFY(takeNext());
    QVERIFY(m_timeline->arrive(false)->wanted);
}

void TestSongTimeline::anEndBringsSongsNotYetDue()
{
    m_timeline->setPlan(sequence({"b", "c"}));
    QVERIFY(takeNext());
    QVERIFY(takeNext());
    m_timeline->firstSampleDue(500);
    QVERIFY(!m_timeline->arrive(true));
    QCOMPARE(m_timeline->arrive(false)->taken.song.path, QByteArray("b"));
    QCOMPARE(m_timeline->arrive(false)->taken.song.path, QByteArray("c"));
    QVERIFY(!m_timeline->arrive(false));
}

void TestSongTimeline::aClosedPlanReadsNothingMore()
{
    // The next song could not be opened: its start comes as an end does.
    m_timeline->setPlan(sequence({"b"}));
    m_timeline->closePlan();
    QVERIFY(!m_timeline->nextToTake());
    // A new opening reads ahead again.
    m_timeline->open();
    m_timeline->setPlan(sequence({"b"}));
    QVERIFY(takeNext());
}

QTEST_GUILESS_MAIN(TestSongTimeline)
#include "tst_songtimeline.moc"
