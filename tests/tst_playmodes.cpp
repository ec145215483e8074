// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakerandom.h"
#include "playback/marquee.h"
#include "playback/playmodes.h"
#include "playback/randomsource.h"

#include <QTest>

#include <cmath>
#include <limits>

// Checks the arithmetic behind choosing the next song, the intro limit and the scrolling caption
// against fixed inputs. Random numbers enter as plain floats or through a queued fake, so each
// expected value can be worked out by hand; only two tests draw from the default generator. The
// table-driven tests get their rows from the function of the same name ending in _data. The
// caption test is the one that carries state, feeding each result into the next step. The optional
// is declared to Qt's meta-type system so that it can be a table column.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// The largest float under 1, for the top end of a draw in [0, 1).
const float JustBelowOne = std::nextafter(1.0f, 0.0f);
}

// Qt Test runs each private slot as a test, except those ending in _data, which it calls first to
// fill the rows. Several slots share a name with the free function they test, so those calls need
// the leading :: to avoid finding the slot itself.
class TestPlayModes : public QObject
{
    Q_OBJECT
private slots:
    void randomPositionIsAlwaysAnEntry();
    void randomPosition_data();
    void randomPosition();
    void introLimit_data();
    void introLimit();
    void defaultRandomStaysBelowOne();
    void defaultRandomIsTheSameEveryRun();
    void nextPosition_data();
    void nextPosition();
    void marquee_data();
    void marquee();
    void marqueeIdleWhileCaptionEmpty();
};

void TestPlayModes::randomPositionIsAlwaysAnEntry()
{
    // The two ends of the draw must give the first and last index at each list size; a result of n
    // would be one past the end.
    for (int n = 1; n <= 10001; ++n) {
        QCOMPARE(::randomPosition(n, 0.0f), 0);
        QCOMPARE(::randomPosition(n, JustBelowOne), n - 1);
    }
}

void TestPlayModes::randomPosition_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("p");
    QTest::newRow("one entry") << 1 << 0.99f << 0;
    QTest::newRow("half of ten") << 10 << 0.5f << 5;
    // 4 * 0.2499 is 0.9996, which is cut to 0 rather than rounded to 1; 4 * 0.25 is exactly 1.
    QTest::newRow("just under a step") << 4 << 0.2499f << 0;
    QTest::newRow("on a step") << 4 << 0.25f << 1;
    QTest::newRow("full table") << 10001 << 0.5f << 5000;
}

void TestPlayModes::randomPosition()
{
    QFETCH(int, n);
    QFETCH(float, r);
    QFETCH(int, p);
    QCOMPARE(::randomPosition(n, r), p);
}

void TestPlayModes::introLimit_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("limit");
    // The rows fit 30 + floor(r * 61), that is 61 whole values from 30 to 90: 0.5 gives 30 +
    // floor(30.5) = 60.
    QTest::newRow("zero") << 0.0f << 30;
    QTest::newRow("below one") << JustBelowOne << 90;
    QTest::newRow("half") << 0.5f << 60;
    // 90 begins at r = 60/61. The 1e-6 on either side is well above the float spacing there, so
    // rounding cannot carry a row across the step.
    QTest::newRow("last step starts") << 60.0f / 61.0f + 1e-6f << 90;
    QTest::newRow("just before the last step") << 60.0f / 61.0f - 1e-6f << 89;
}

void TestPlayModes::introLimit()
{
    QFETCH(float, r);
    QFETCH(int, limit);
    QCOMPARE(::introLimit(r), limit);
}

void TestPlayModes::defaultRandomStaysBelowOne()
{
    DefaultRandom random;
    // A double, since a float near 500000 would lose much of each small draw.
    double sum = 0;
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i) {
        const float r = random.next();
        QVERIFY(r >= 0.0f && r < 1.0f);
        sum += r;
    }
    // The mean of a million even draws strays by about 0.0003, so 0.01 leaves ample room.
    QVERIFY(std::abs(sum / draws - 0.5) < 0.01);
}

void TestPlayModes::defaultRandomIsTheSameEveryRun()
{
    DefaultRandom a;
    DefaultRandom b;
    QList<float> first;
    for (int i = 0; i < 20; ++i) {
        const float r = a.next();
        // Two separate generators are drawn in step and must agree at each draw, so neither the
        // start nor the sequence may differ between instances.
        QCOMPARE(b.next(), r);
        first << r;
    }
    QVERIFY(first.count(first.first()) < first.size()); // not a constant
}

void TestPlayModes::nextPosition_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("intro");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("selected");
    QTest::addColumn<std::optional<int>>("next");
    QTest::addColumn<int>("draws");
    // The draw queued is 0.5: a random pick lands on floor(n / 2).
    // The decision table, row by row: random before intro before repeat
    // before order; an empty list names nothing and draws nothing.
    const auto none = std::optional<int>();
    // The typed field turns a plain 0 into an optional holding 0; streamed as an int it would not
    // match the column's type. Position 0 and no position therefore stay distinct.
    struct Row { const char *name; bool repeat, random, intro; int n, selected; std::optional<int> next; int draws; };
    const Row rows[] = {
        {"in order, empty", false, false, false, 0, -1, none, 0},
        {"in order, one, none selected", false, false, false, 1, -1, 0, 0},
        {"in order, one, it selected", false, false, false, 1, 0, 0, 0},
        {"in order, none selected", false, false, false, 5, -1, 0, 0},
        {"in order, first", false, false, false, 5, 0, 1, 0},
        {"in order, middle", false, false, false, 5, 2, 3, 0},
        {"in order, last wraps", false, false, false, 5, 4, 0, 0},
        {"intro, empty", false, false, true, 0, -1, none, 0},
        {"intro, one", false, false, true, 1, 0, none, 0},
        {"intro", false, false, true, 5, 2, none, 0},
        {"random, empty: no draw", false, true, false, 0, -1, none, 0},
        {"random, one", false, true, false, 1, 0, 0, 1},
        {"random, none selected", false, true, false, 5, -1, 2, 1},
        {"random", false, true, false, 5, 4, 2, 1},
        {"random beats intro", false, true, true, 5, 1, 2, 1},
        {"repeat, empty", true, false, false, 0, -1, none, 0},
        {"repeat, none selected", true, false, false, 5, -1, none, 0},
        {"repeat, one", true, false, false, 1, 0, 0, 0},
        {"repeat", true, false, false, 5, 3, 3, 0},
        {"repeat, last", true, false, false, 5, 4, 4, 0},
        {"intro beats repeat", true, false, true, 5, 3, none, 0},
        {"random beats repeat", true, true, false, 5, 3, 2, 1},
        {"all three", true, true, true, 5, 0, 2, 1},
        {"all three, empty", true, true, true, 0, -1, none, 0},
    };
    // The order streamed must match the order of the addColumn calls.
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.repeat << r.random << r.intro << r.n << r.selected << r.next << r.draws;
}

void TestPlayModes::nextPosition()
{
    QFETCH(bool, repeat);
    QFETCH(bool, random);
    QFETCH(bool, intro);
    QFETCH(int, n);
    QFETCH(int, selected);
    QFETCH(std::optional<int>, next);
    QFETCH(int, draws);
    FakeRandom rnd({0.5f});
    // The fields go repeat, intro, random, while the table has random before intro. All three are
    // bool, so a swap would still compile.
    const PlayModes modes{repeat, intro, random};
    // One column fills both position arguments, so they are equal in every row.
    QCOMPARE(::nextPosition(modes, selected, selected, n, rnd), next);
    // Also catches a draw that is taken but not used, which the returned position alone would not
    // show.
    QCOMPARE(rnd.taken, draws);
}

void TestPlayModes::marquee_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("scrollPos");
    QTest::addColumn<QList<int>>("shown"); // characters shown, tick by tick
    QList<int> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << i;
    // After the full text the caption starts again at two characters, not one, so a later round of
    // 20 takes 19 ticks.
    for (int i = 2; i <= 20; ++i)
        twenty << i;
    twenty << 2 << 3;
    QTest::newRow("20 characters from start") << 20 << 0 << twenty;
    // A position left by a longer text: 40 is past 30 characters, so the whole text shows for one
    // tick before the restart at 2.
    QTest::newRow("carried over past the end") << 30 << 40 << QList<int>{30, 2, 3, 4};
    QTest::newRow("carried over inside") << 30 << 9 << QList<int>{10, 11, 12};
    QTest::newRow("carried to the last") << 30 << 29 << QList<int>{30, 2};
    QTest::newRow("one character") << 1 << 0 << QList<int>{1, 1, 1};
}

void TestPlayModes::marquee()
{
    QFETCH(int, length);
    QFETCH(int, scrollPos);
    QFETCH(QList<int>, shown);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    int pos = scrollPos;
    // Any caption that is not empty will do: the first step must replace it with a prefix of the
    // text.
    QString caption = QStringLiteral("bare title");
    for (int expected : shown) {
        const auto step = marqueeStep(caption, text, pos);
        // Must come before the dereference; QVERIFY leaves the test if there is no step.
        QVERIFY(step);
        QCOMPARE(*step, text.left(expected));
        // Only the caption is handed back here; pos has to be advanced by marqueeStep itself.
        caption = *step;
    }
}

void TestPlayModes::marqueeIdleWhileCaptionEmpty()
{
    int pos = 7;
    QVERIFY(!marqueeStep(QString(), QStringLiteral("Playing Song Title:"), pos));
    // An idle tick must leave the position as it was, not only return nothing.
    QCOMPARE(pos, 7);
    QCOMPARE(nowPlayingText(QStringLiteral("Song One.mp3")), QStringLiteral("Playing Song Title:Song One.mp3"));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlayModes)
#include "tst_playmodes.moc"
