/*
 * Checks the credits stepping by itself, then the About window that shows it, and the main
 * window's action that opens one. init() builds fresh objects around a fake registry and a fake
 * media component before each test, and cleanup() drops the windows' owners after it. openAbout()
 * stops the window's own timer, so tick() alone moves the credits and no result hangs on the
 * clock. moveOver() delivers the mouse movement that sets flag, without which ticks change
 * nothing. The object behind m_window->about() is another one than m_about, and its timer keeps
 * running.
 */
#include "about/credits.h"
#include "about/frmabout.h"
#include "about/systeminfolauncher.h"
#include "app/module1.h"
#include "app/player.h"
#include "app/twips.h"
#include "fakemediacomponent.h"
#include "fakeregistry.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs the private slots as tests, calling init() and cleanup() around each data row as
// well. The helpers stand outside the slots so that they aren't run as tests.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void creditsTable_data();
    void creditsTable();
    void creditRows();
    void layout();
    void oneObjectOneWindow();
    void idleUntilMouseOverIcon();
    void creditsScrollOnTicks();
    void reopenScrollsWithoutMovement();
    void aboutPlayerWhileOpenChangesNothing();
    void okEnterEscClose_data();
    void okEnterEscClose();
    void systemInfoButton();

private:
    void moveOver(QWidget *w);
    void tick(int n);
    AboutWindow *openAbout();
    // Members are destroyed from the last to the first, so the window goes before the module and
    // the folder it was given.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<player> m_window;
    std::unique_ptr<frmAbout> m_about;
};

void TestAbout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_module = std::make_unique<Module1>();
    m_window = std::make_unique<player>(*m_module, new FakeMediaComponent, m_dir->path());
    m_about = std::make_unique<frmAbout>(std::make_unique<FakeRegistry>());
}

void TestAbout::cleanup()
{
    // The next init() replaces the module and the folder, so the window that was built on them has
    // to be gone by then.
    m_about.reset();
    m_window.reset();
}

AboutWindow *TestAbout::openAbout()
{
    m_about->open();
    AboutWindow *w = m_about->window();
    w->Timer1->stop(); // ticks are driven by the test
    return w;
}

// The event goes straight to the widget and is handled before this returns. The real pointer plays
// no part, and no button is held.
void TestAbout::moveOver(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void TestAbout::tick(int n)
{
    // Calls the timer's handler directly, so n ticks take no waiting.
    for (int i = 0; i < n; ++i)
        m_about->Timer1_Timer();
}

// For tick t the row is (t - 1) / 12, modulo 4, and the place within it is (t - 1) % 12 + 1. Tick
// 47 gives row 3 and place 11, so the top is 600 - 11 * 50 = 50. Tick 97 gives 8, which is row 0
// again.
void TestAbout::creditsTable_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    // Each row shows at 550 down to 50 (eleven places), and its twelfth tick
    // puts the label back at 600.
    QTest::newRow("first tick") << 1 << 0 << 550;
    QTest::newRow("second") << 2 << 0 << 500;
    QTest::newRow("eleventh") << 11 << 0 << 50;
    // The caption is still that of the row just finished; the next row's text comes with the tick
    // after.
    QTest::newRow("twelfth goes back") << 12 << 0 << 600;
    QTest::newRow("next row starts") << 13 << 1 << 550;
    QTest::newRow("row 2") << 25 << 2 << 550;
    QTest::newRow("row 3 last place") << 47 << 3 << 50;
    QTest::newRow("48 ticks: a full cycle") << 48 << 3 << 600;
    QTest::newRow("row 0 again") << 49 << 0 << 550;
    QTest::newRow("second cycle") << 61 << 1 << 550;
    QTest::newRow("third cycle") << 97 << 0 << 550;
}

void TestAbout::creditsTable()
{
    QFETCH(int, ticks);
    QFETCH(int, row);
    QFETCH(int, top);
    Credits c;
    for (int i = 0; i < ticks; ++i) {
        creditsStep(c);
        // Checked after each step, as an index out of range halfway could be back in range by the
        // last tick.
        QVERIFY(c.creditindex >= 0 && c.creditindex <= 3);
    }
    // The leading :: is needed because the test slot of the same name hides the function.
    QCOMPARE(c.caption, ::creditRows().at(row));
    QCOMPARE(c.top, top);
}

void TestAbout::creditRows()
{
    const QStringList rows = ::creditRows();
    // A failed comparison leaves the test, so the indexes below are within the list.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.first(), QStringLiteral("Developed By"));
    for (int i = 1; i < 4; ++i) {
        QVERIFY(rows[i].endsWith(QStringLiteral("...[ Software Eng ]")));
        // Being longer than the ending means that something stands before it.
        QVERIFY(rows[i].size() > QStringLiteral("...[ Software Eng ]").size());
    }
}

void TestAbout::layout()
{
    AboutWindow *w = openAbout();
    QCOMPARE(w->windowTitle(), QStringLiteral("About Music Player"));
    // The expected numbers are in twips and are converted for this window, so the test doesn't
    // depend on one screen resolution.
    QCOMPARE(w->geometry(), QRect(twips(w, 2340), twips(w, 1935), twips(w, 5730), twips(w, 3555)));
    // Equal limits mean that the window can't be resized.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!w->isModal());
    auto *description = w->findChild<QLabel *>(QStringLiteral("lblDescription"));
    QCOMPARE(description->text(),
             QStringLiteral("This is the music player that can be used to run mp3 or wav files. This is an "
                            "demonstration software and if any problem  occurs it does not  matter and we are not "
                            "resposponsible for any thing ."));
    QCOMPARE(w->Label3->text(), QStringLiteral("Version 1.5 Reg."));
    QVERIFY(w->Label1->text().contains(QStringLiteral("Music Player")));
    QVERIFY(w->lblDisclaimer->text().contains(QStringLiteral("Music Player")));
    QCOMPARE(w->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    for (QPushButton *b : {w->cmdSysInfo, w->cmdOK}) {
        // The caption fits inside the button's frame, whole.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        // The flag keeps the & of a shortcut from being measured as a character of its own.
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        // The style adds its frame and margins to the bare text, so the check holds for whichever
        // style the test runs under.
        const QSize needed = b->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, b);
        QVERIFY2(needed.width() <= b->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                               .arg(b->text()).arg(needed.width()).arg(b->width())));
    }
    QCOMPARE(w->cmdOK->text(), QStringLiteral("OK"));
    QVERIFY(w->cmdOK->isDefault());
    QCOMPARE(w->picIcon->pixmap().size(), QSize(32, 32));
    QCOMPARE(w->picIcon->size(), QSize(32, 32));
    QCOMPARE(w->Frame1->palette().color(QPalette::Window), QColor(0, 0, 128));
    QVERIFY(w->Frame2->palette().color(QPalette::Window) != QColor(0, 0, 128));
    QVERIFY(w->Label2->text().isEmpty());
    QCOMPARE(w->Label2->y(), twips(w, 600));
    // Stopping the timer in openAbout() leaves its interval alone. At 500 ms, the 48 ticks of a
    // full cycle last 24 seconds.
    QVERIFY(w->Timer1->interval() == 500);
}

void TestAbout::oneObjectOneWindow()
{
    // Goes through the main window's action rather than m_about, to see that the player makes one
    // About object and keeps it.
    m_window->abtplay->trigger();
    frmAbout *about = m_window->about();
    QVERIFY(about);
    AboutWindow *first = about->window();
    QVERIFY(first && first->isVisible());
    QVERIFY(first->Timer1->isActive());
    m_window->abtplay->trigger();
    QCOMPARE(m_window->about(), about);
    QCOMPARE(about->window(), first);
    first->close();
    // The window goes away through the event loop, so this waits for it instead of looking once.
    QTRY_VERIFY(!about->window());
    m_window->abtplay->trigger();
    QCOMPARE(m_window->about(), about); // the object outlives its window
    QVERIFY(about->window());
}

void TestAbout::idleUntilMouseOverIcon()
{
    AboutWindow *w = openAbout();
    // Enough for two and a half rows if the credits were moving, so a label still at its start
    // shows that ticks are ignored while flag is 0.
    tick(30);
    QVERIFY(w->Label2->text().isEmpty());
    QCOMPARE(w->Label2->y(), twips(w, 600));
    moveOver(w->Frame1); // elsewhere: nothing
    moveOver(w->lblDescription);
    QCOMPARE(m_about->flag, qint16(0));
    moveOver(w->picIcon);
    QCOMPARE(m_about->flag, qint16(-1));
    tick(1);
    QCOMPARE(w->Label2->text(), QStringLiteral("Developed By"));
    QCOMPARE(w->Label2->y(), twips(w, 550));
}

void TestAbout::creditsScrollOnTicks()
{
    AboutWindow *w = openAbout();
    moveOver(w->picIcon);
    // Twelve ticks finish row 0 and the thirteenth puts row 1 at 550.
    tick(13);
    QCOMPARE(w->Label2->text(), ::creditRows().at(1));
    QCOMPARE(w->Label2->y(), twips(w, 550));
    // The label fits its text and stays centred on its place in the strip.
    QCOMPARE(w->Label2->width(), w->Label2->sizeHint().width());
    // One pixel is allowed because a centre in whole pixels is rounded when the width is even.
    QVERIFY(qAbs(w->Label2->geometry().center().x() - twips(w, 1507)) <= 1);
    moveOver(w->picIcon); // again: changes nothing
    // The fourteenth tick goes on to 500; had the second movement restarted the credits, the label
    // would be at 550.
    tick(1);
    QCOMPARE(w->Label2->y(), twips(w, 500));
}

void TestAbout::reopenScrollsWithoutMovement()
{
    AboutWindow *w = openAbout();
    moveOver(w->picIcon);
    // Tick 18 is the sixth place of row 1, at 300, so the window is closed with the label well
    // away from its start.
    tick(18); // in the middle of row 1
    w->close();
    QTRY_VERIFY(!m_about->window());
    w = openAbout();
    QVERIFY(w->Label2->text().isEmpty());
    QCOMPARE(w->Label2->y(), twips(w, 600));
    // No movement is sent to the new window: flag lives in m_about and is still set from the first
    // one.
    tick(1);
    QCOMPARE(w->Label2->y(), twips(w, 550));
    // Which row comes first after reopening is left open here.
    QVERIFY(::creditRows().contains(w->Label2->text()));
}

void TestAbout::aboutPlayerWhileOpenChangesNothing()
{
    AboutWindow *w = openAbout();
    moveOver(w->picIcon);
    tick(5);
    // A mark that a rebuilt or newly filled window would lose, so its survival shows that open()
    // left this one as it was.
    w->setWindowTitle(QStringLiteral("marked"));
    const QString caption = w->Label2->text();
    const int top = w->Label2->y();
    m_about->open();
    QCOMPARE(m_about->window(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("marked"));
    QCOMPARE(w->Label2->text(), caption);
    QCOMPARE(w->Label2->y(), top);
    // Five ticks from 600 at 50 each give 350.
    QCOMPARE(m_about->credits.top, 350);
}

void TestAbout::okEnterEscClose_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("ok") << 0;
    QTest::newRow("enter") << 1;
    QTest::newRow("esc") << 2;
}

void TestAbout::okEnterEscClose()
{
    QFETCH(int, how);
    AboutWindow *w = openAbout();
    moveOver(w->picIcon);
    if (how == 0)
        w->cmdOK->click();
    else
        QTest::keyClick(w, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(!m_about->window());
    // Closing doesn't clear the flag, which is what lets a reopened window scroll by itself.
    QCOMPARE(m_about->flag, qint16(-1));
}

void TestAbout::systemInfoButton()
{
    AboutWindow *w = openAbout();
    QStringList messages;
    QStringList started;
    // The hooks stand in for the message and the program start, and record into locals of this
    // test. They must not be called after it returns; cleanup() then drops m_about and the
    // launcher with it.
    m_about->launcher().showMessage = [&](const QString &m) { messages << m; };
    m_about->launcher().startProgram = [&](const QString &p) {
        started << p;
        return true;
    };
    w->cmdSysInfo->click(); // the fake registry holds nothing
    QCOMPARE(messages, QStringList{"System Information Is Unavailable At This Time"});
    QVERIFY(started.isEmpty());
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// this.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
