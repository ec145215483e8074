#include "fakerandom.h"
#include "playback/marquee.h"
#include "playback/playmodes.h"
#include "playback/randomsource.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(std::optional<int>)

namespace {
const float JustBelowOne = std::nextafter(1.0f, 0.0f);
}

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
    QTest::newRow("zero") << 0.0f << 30;
    QTest::newRow("below one") << JustBelowOne << 90;
    QTest::newRow("half") << 0.5f << 60;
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
    double sum = 0;
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i) {
        const float r = random.next();
        QVERIFY(r >= 0.0f && r < 1.0f);
        sum += r;
    }
    QVERIFY(std::abs(sum / draws - 0.5) < 0.01);
}

void TestPlayModes::defaultRandomIsTheSameEveryRun()
{
    DefaultRandom a;
    DefaultRandom b;
    QList<float> first;
    for (int i = 0; i < 20; ++i) {
        const float r = a.next();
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
    const std::optional<int> none;
    // The draw queued is 0.5: a random pick lands on floor(n / 2).
    struct Mode { const char *name; bool repeat, random, intro; };
    const Mode modes[] = {{"in order", false, false, false}, {"intro", false, false, true},
                          {"random", false, true, false}, {"random+intro", false, true, true},
                          {"repeat", true, false, false}, {"repeat+intro", true, false, true},
                          {"repeat+random", true, true, false}, {"all", true, true, true}};
    for (const Mode &m : modes) {
        for (int n : {0, 1, 5}) {
            for (int selected : {-1, 0, n - 1}) {
                if (n == 0 && selected != -1)
                    continue;
                std::optional<int> next;
                int draws = 0;
                if (n == 0)
                    next = none;
                else if (m.random) {
                    next = n / 2;
                    draws = 1;
                } else if (m.intro)
                    next = none;
                else if (m.repeat)
                    next = selected < 0 ? none : std::optional<int>(selected);
                else
                    next = selected < n - 1 ? selected + 1 : 0;
                QTest::addRow("%s n=%d sel=%d", m.name, n, selected)
                    << m.repeat << m.random << m.intro << n << selected << next << draws;
            }
        }
    }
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
    const PlayModes modes{repeat, intro, random};
    QCOMPARE(::nextPosition(modes, selected, selected, n, rnd), next);
    QCOMPARE(rnd.taken, draws);
}

void TestPlayModes::marquee_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("scrollpos");
    QTest::addColumn<QList<int>>("shown"); // characters shown, tick by tick
    QList<int> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << i;
    for (int i = 2; i <= 20; ++i)
        twenty << i;
    twenty << 2 << 3;
    QTest::newRow("20 characters from start") << 20 << 0 << twenty;
    QTest::newRow("carried over past the end") << 30 << 40 << QList<int>{30, 2, 3, 4};
    QTest::newRow("carried over inside") << 30 << 9 << QList<int>{10, 11, 12};
    QTest::newRow("carried to the last") << 30 << 29 << QList<int>{30, 2};
    QTest::newRow("one character") << 1 << 0 << QList<int>{1, 1, 1};
}

void TestPlayModes::marquee()
{
    QFETCH(int, length);
    QFETCH(int, scrollpos);
    QFETCH(QList<int>, shown);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    qint16 pos = qint16(scrollpos);
    QString caption = QStringLiteral("bare title");
    for (int expected : shown) {
        const auto step = marqueeStep(caption, text, pos);
        QVERIFY(step);
        QCOMPARE(*step, text.left(expected));
        caption = *step;
    }
}

void TestPlayModes::marqueeIdleWhileCaptionEmpty()
{
    qint16 pos = 7;
    QVERIFY(!marqueeStep(QString(), QStringLiteral("Playing Song Title:"), pos));
    QCOMPARE(pos, qint16(7));
    QCOMPARE(nowPlayingText(QStringLiteral("Song One.mp3")), QStringLiteral("Playing Song Title:Song One.mp3"));
}

QTEST_GUILESS_MAIN(TestPlayModes)
#include "tst_playmodes.moc"
