#include "app/module1.h"
#include "app/player.h"
#include "app/twips.h"
#include "fakemediacomponent.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"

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
    double outerHeight() const { return pixelsToTwips(m_window.get(), m_window->frameGeometry().height()); }
    double outerWidth() const { return pixelsToTwips(m_window.get(), m_window->frameGeometry().width()); }
    void clickLabelPlace();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
};

void TestPlaylistPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(writeBytes(PlaylistFile::path(m_dir->path()), "/m/a.mp3\r\n"));
    m_module = std::make_unique<Module1>();
    m_window = std::make_unique<player>(*m_module, new FakeMediaComponent, m_dir->path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (qEnvironmentVariableIsSet("MUSICPLAYER_TEST_WM")) // wait for the title bar to be known
        QTRY_VERIFY(m_window->frameGeometry().height() > m_window->geometry().height());
}

void TestPlaylistPanel::cleanup()
{
    m_window.reset();
}

// A click where both labels lie: it reaches the one in front.
void TestPlaylistPanel::clickLabelPlace()
{
    QFrame *top = m_window->Frame1;
    const QPoint place = m_window->plist->geometry().center();
    QWidget *front = top->childAt(place);
    QVERIFY(front == m_window->Label1 || front == m_window->plist);
    QTest::mouseClick(front, Qt::LeftButton, {}, front->mapFrom(top, place));
}

void TestPlaylistPanel::foldFromStart()
{
    const double before = outerHeight();
    QVERIFY(before >= 1995);
    clickLabelPlace();
    QVERIFY2(outerHeight() < 1995, qPrintable(QString::number(outerHeight())));
    QVERIFY(outerHeight() >= 1995 - pixelsToTwips(m_window.get(), 1)); // the first height below, no lower
    QCOMPARE(qRound(outerWidth()), qRound(pixelsToTwips(m_window.get(), twips(m_window.get(), 4860))));
    QVERIFY(!m_window->plist->isHidden());
    QVERIFY(m_window->Label1->isHidden());
    // The panel and its labels stay in view; the caption is cut off below.
    QVERIFY(m_window->Frame1->mapTo(m_window.get(), m_window->plist->geometry().bottomLeft()).y()
            < m_window->height());
    QVERIFY(m_window->Frame3->mapTo(m_window.get(), QPoint(0, 0)).y() > m_window->height());
}

void TestPlaylistPanel::unfoldAgain()
{
    clickLabelPlace(); // fold
    clickLabelPlace(); // unfold
    QVERIFY2(outerHeight() > 5160, qPrintable(QString::number(outerHeight())));
    QVERIFY(outerHeight() <= 5160 + pixelsToTwips(m_window.get(), 1));
    QVERIFY(!m_window->Label1->isHidden());
    QVERIFY(!m_window->plist->isHidden()); // behind Label1
    QCOMPARE(m_window->Frame1->childAt(m_window->plist->geometry().center()), m_window->Label1);
    clickLabelPlace(); // reaches Close Playlist: folds again
    QVERIFY(outerHeight() < 1995);
    QVERIFY(m_window->Label1->isHidden());
}

void TestPlaylistPanel::reloadWhileFolded()
{
    clickLabelPlace();
    const int folded = m_window->frameGeometry().height();
    m_window->clearList();
    m_window->Form_Load();
    QCOMPARE(m_window->frameGeometry().height(), folded);
    QVERIFY(!m_window->Label1->isHidden());
    QVERIFY(m_window->plist->isHidden());
    clickLabelPlace(); // only swaps the labels back
    QCOMPARE(m_window->frameGeometry().height(), folded);
    QVERIFY(!m_window->plist->isHidden());
    QVERIFY(m_window->Label1->isHidden());
    clickLabelPlace(); // and now unfolds
    QVERIFY(outerHeight() > 5160);
}

QTEST_MAIN(TestPlaylistPanel)
#include "tst_playlistpanel.moc"
