// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panelfold.h"

#include <QTest>

#include <algorithm>

// A window that holds whole pixels and may keep to a minimum and maximum height.
class FakeFrame : public WindowFrame
{
public:
    // A twip is 1/1440 inch, so 15 twips per pixel means 96 dpi, 12 means 120 dpi and 10 means 144
    // dpi.
    double tpp = 15;
    int height = 350;
    int width = 320;
    // These default limits leave the fold and unfold heights used here unclamped; a test narrows
    // them to make the window stop early.
    int minHeight = 0;
    int maxHeight = 100000;
    bool frozen = false;
    int sets = 0;
    int repaints = 0;

    double twipsPerPixel() const override { return tpp; }
    int outerHeight() const override { return height; }
    void setOuterHeight(int pixels) override
    {
        // Counted before the frozen check, so a refused or clamped request still shows up in the
        // count. The caller gets no failure result and can only notice by reading outerHeight()
        // back.
        ++sets;
        if (!frozen)
            height = std::clamp(pixels, minHeight, maxHeight);
    }
    void setOuterWidth(int pixels) override { width = pixels; }
    void repaintNow() override { ++repaints; }
};

class TestPanelFold : public QObject
{
    Q_OBJECT
private slots:
    void foldEndsAtFirstHeightBelow_data();
    void foldEndsAtFirstHeightBelow();
    void unfoldEndsAtFirstHeightAbove_data();
    void unfoldEndsAtFirstHeightAbove();
    void widthIsSetEveryTime();
    void clampedWindowEndsTheLoop();
    void refusingWindowEndsTheLoop();
    void alreadyPastDoesNothing();
};

void TestPanelFold::foldEndsAtFirstHeightBelow_data()
{
    QTest::addColumn<double>("tpp");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("96 dpi") << 15.0 << 350 << 132;   // 133 px is 1995 twips: not yet below
    QTest::newRow("120 dpi") << 12.0 << 440 << 166;  // 166 * 12 = 1992
    QTest::newRow("144 dpi") << 10.0 << 520 << 199;  // 199 * 10 = 1990
}

void TestPanelFold::foldEndsAtFirstHeightBelow()
{
    QFETCH(double, tpp);
    QFETCH(int, start);
    QFETCH(int, end);
    FakeFrame f;
    f.tpp = tpp;
    f.height = start;
    foldHeight(f);
    QCOMPARE(f.height, end);
    QVERIFY(f.height * tpp < FoldBelow);
    // One pixel taller must still miss the limit, which proves the fold stopped at the first
    // height that passes: at 15 twips, 132 px is 1980 and 133 px is 1995.
    QVERIFY((f.height + 1) * tpp >= FoldBelow);
    QCOMPARE(f.repaints, start - end); // the user sees every step
}

void TestPanelFold::unfoldEndsAtFirstHeightAbove_data()
{
    QTest::addColumn<double>("tpp");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("96 dpi") << 15.0 << 132 << 345;  // 344 px is 5160 twips: not yet above
    QTest::newRow("120 dpi") << 12.0 << 166 << 431; // 431 * 12 = 5172
}

void TestPanelFold::unfoldEndsAtFirstHeightAbove()
{
    QFETCH(double, tpp);
    QFETCH(int, start);
    QFETCH(int, end);
    FakeFrame f;
    f.tpp = tpp;
    f.height = start;
    unfoldHeight(f);
    QCOMPARE(f.height, end);
    QVERIFY(f.height * tpp > UnfoldAbove);
    // The same check from the other side: at 12 twips, 431 px is 5172 and passes, while 430 px is
    // 5160 and does not.
    QVERIFY((f.height - 1) * tpp <= UnfoldAbove);
}

void TestPanelFold::widthIsSetEveryTime()
{
    FakeFrame f;
    f.width = 324;
    setPanelWidth(f);
    QCOMPARE(f.width, 324);
    f.width = 500;
    setPanelWidth(f);
    QCOMPARE(f.width, 324); // 4860 twips
    f.tpp = 12;
    setPanelWidth(f);
    // The width is fixed in twips, so the pixel count follows the scale: 4860 / 12 = 405.
    QCOMPARE(f.width, 405);
}

void TestPanelFold::clampedWindowEndsTheLoop()
{
    FakeFrame f;
    f.minHeight = 200; // the window system keeps it taller than the fold wants
    foldHeight(f);
    QCOMPARE(f.height, 200);
    // 150 steps take the height from 350 to 200, and one more that changes nothing ends the loop.
    QCOMPARE(f.sets, 151);
    f.maxHeight = 300;
    f.sets = 0;
    unfoldHeight(f);
    QCOMPARE(f.height, 300);
    // Likewise 100 steps from 200 to 300, plus the one that has no effect.
    QCOMPARE(f.sets, 101);
}

void TestPanelFold::refusingWindowEndsTheLoop()
{
    FakeFrame f;
    f.frozen = true;
    foldHeight(f);
    QCOMPARE(f.height, 350);
    QCOMPARE(f.sets, 1);
    // 200 px is 3000 twips, still short of the unfold limit, so unfolding has a reason to try.
    f.height = 200;
    unfoldHeight(f);
    QCOMPARE(f.height, 200);
    // The count carries on from the fold: one refused try each way.
    QCOMPARE(f.sets, 2);
}

void TestPanelFold::alreadyPastDoesNothing()
{
    FakeFrame f;
    f.height = 100;
    foldHeight(f); // folded already, as after a reload while folded
    QCOMPARE(f.height, 100);
    QCOMPARE(f.sets, 0);
    // 400 px is 6000 twips, already above the unfold limit.
    f.height = 400;
    unfoldHeight(f);
    QCOMPARE(f.sets, 0);
}

// FakeFrame stands in for the window, so no GUI application or display is needed.
QTEST_GUILESS_MAIN(TestPanelFold)
#include "tst_panelfold.moc"
