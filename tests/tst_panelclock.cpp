// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/panelclock.h"

#include <QTest>

// The panel sleeps until what it shows changes; these are the wake times.
class TestPanelClock : public QObject
{
    Q_OBJECT

private slots:
    void clockText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << "0:00";
        QTest::newRow("just under a second") << 0.999 << "0:00";
        QTest::newRow("a minute and a bit") << 61.5 << "1:01";
        QTest::newRow("over an hour") << 3725.0 << "62:05";
    }
    void clockText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(::clockText(seconds), text);
    }

    void wakesForTheNextChange_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("ms");
        // A long song: the clock changes before the handle moves.
        QTest::newRow("next second first") << 10.2 << 240.0 << 150 << 815;
        QTest::newRow("right after a second") << 10.0 << 240.0 << 150 << 1015;
        // A short song on a wide bar: the handle moves first.
        QTest::newRow("next pixel first") << 10.2 << 109.0 << 10 << 715;
        // ...but is followed twice a second at most.
        QTest::newRow("pixels every 10 ms") << 10.05 << 30.0 << 3000 << 515;
        QTest::newRow("clock before the half") << 10.9 << 30.0 << 3000 << 115;
        QTest::newRow("no length yet") << 3.5 << 0.0 << 150 << 515;
        QTest::newRow("no bar shown") << 3.5 << 240.0 << 0 << 515;
        QTest::newRow("before the start") << -0.2 << 240.0 << 150 << 1015;
        // Never sooner than the margin, never later than a second and the margin.
        QTest::newRow("a change due now") << 4.9999 << 240.0 << 150 << 16;
        QTest::newRow("huge song, tiny bar") << 0.0 << 1e9 << 1 << 1015;
    }
    void wakesForTheNextChange()
    {
        QFETCH(double, position);
        QFETCH(double, length);
        QFETCH(int, track);
        QFETCH(int, ms);
        QCOMPARE(msUntilVisibleChange(position, length, track), ms);
    }

    // Waking at the given time shows something new: the clock or the pixel.
    void theWakeShowsAChange_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("track");
        QTest::newRow("a long song") << 200.0 << 137;
        QTest::newRow("a short song") << 3.0 << 150;
    }
    void theWakeShowsAChange()
    {
        QFETCH(double, length);
        QFETCH(int, track);
        for (double pos = 0.0; pos < length; pos += 0.037) {
            const double then = pos + msUntilVisibleChange(pos, length, track) / 1000.0;
            const bool clockMoved = int(then) != int(pos);
            const bool handleMoved = int(then / length * track) != int(pos / length * track);
            QVERIFY2(clockMoved || handleMoved, qPrintable(QString::number(pos)));
        }
    }
};

QTEST_APPLESS_MAIN(TestPanelClock)
#include "tst_panelclock.moc"
