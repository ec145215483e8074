// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "fakemediacomponent.h"
#include "playlist/playliststore.h"
#include "testsupport.h"
#include "ui/twips.h"
#include "windowfixture.h"

#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The fold and unfold of the real main window. Run offscreen, and under a
// window manager, where the outer size takes in a title bar.
class TestPlaylistPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foldFromStart();
    void unfoldAgain();
    void reloadWhileFolded();

private:
    double outerHeight() const { return pixelsToTwips(m_window, m_window->frameGeometry().height()); }
    double outerWidth() const { return pixelsToTwips(m_window, m_window->frameGeometry().width()); }
    void clickLabelPlace();
    WindowFixture m_fixture;
    MainWindow *m_window = nullptr;
    QLabel *closeLabel() const { return child<QLabel>(m_window, "closePlaylistLabel"); }
    QLabel *showLabel() const { return child<QLabel>(m_window, "showPlaylistLabel"); }
    QFrame *frame(const char *name) const { return child<QFrame>(m_window, name); }
};

void TestPlaylistPanel::init()
{
    m_fixture.make("/m/a.mp3\r\n");
    m_window = m_fixture.window();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    if (qEnvironmentVariableIsSet("MUSICPLAYER_TEST_WM")) // wait for the title bar to be known
        QTRY_VERIFY(m_window->frameGeometry().height() > m_window->geometry().height());
}

void TestPlaylistPanel::cleanup()
{
    m_fixture.reset();
    m_window = nullptr;
}

// A click where both labels lie: it reaches the one in front.
void TestPlaylistPanel::clickLabelPlace()
{
    QFrame *top = frame("panelFrame");
    const QPoint place = showLabel()->geometry().center();
    QWidget *front = top->childAt(place);
    QVERIFY(front == closeLabel() || front == showLabel());
    QTest::mouseClick(front, Qt::LeftButton, {}, front->mapFrom(top, place));
}

void TestPlaylistPanel::foldFromStart()
{
    const double before = outerHeight();
    QVERIFY(before >= 1995);
    clickLabelPlace();
    QVERIFY2(outerHeight() < 1995, qPrintable(QString::number(outerHeight())));
    QVERIFY(outerHeight() >= 1995 - pixelsToTwips(m_window, 1)); // the first height below, no lower
    QCOMPARE(qRound(outerWidth()), qRound(pixelsToTwips(m_window, twips(m_window, 4860))));
    QVERIFY(!showLabel()->isHidden());
    QVERIFY(closeLabel()->isHidden());
    // The panel and its labels stay in view; the caption is cut off below.
    QVERIFY(frame("panelFrame")->mapTo(m_window, showLabel()->geometry().bottomLeft()).y()
            < m_window->height());
    QVERIFY(frame("captionFrame")->mapTo(m_window, QPoint(0, 0)).y() > m_window->height());
}

void TestPlaylistPanel::unfoldAgain()
{
    clickLabelPlace(); // fold
    clickLabelPlace(); // unfold
    QVERIFY2(outerHeight() > 5160, qPrintable(QString::number(outerHeight())));
    QVERIFY(outerHeight() <= 5160 + pixelsToTwips(m_window, 1));
    QVERIFY(!closeLabel()->isHidden());
    QVERIFY(!showLabel()->isHidden()); // behind Close Playlist
    QCOMPARE(frame("panelFrame")->childAt(showLabel()->geometry().center()), closeLabel());
    clickLabelPlace(); // reaches Close Playlist: folds again
    QVERIFY(outerHeight() < 1995);
    QVERIFY(closeLabel()->isHidden());
}

void TestPlaylistPanel::reloadWhileFolded()
{
    clickLabelPlace();
    const int folded = m_window->frameGeometry().height();
    m_window->session()->reload(true);
    QCOMPARE(m_window->frameGeometry().height(), folded);
    QVERIFY(!closeLabel()->isHidden());
    QVERIFY(showLabel()->isHidden());
    clickLabelPlace(); // only swaps the labels back
    QCOMPARE(m_window->frameGeometry().height(), folded);
    QVERIFY(!showLabel()->isHidden());
    QVERIFY(closeLabel()->isHidden());
    clickLabelPlace(); // and now unfolds
    QVERIFY(outerHeight() > 5160);
}

QTEST_MAIN(TestPlaylistPanel)
#include "tst_playlistpanel.moc"
