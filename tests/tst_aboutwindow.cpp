// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutwindow.h"
#include "about/credits.h"
#include "about/systeminfolauncher.h"
#include "app/mainwindow.h"
#include "fakemediacomponent.h"
#include "fakeregistry.h"
#include "testsupport.h"
#include "ui/twips.h"
#include "windowfixture.h"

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

class TestAboutWindow : public QObject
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
    WindowFixture m_fixture;
    MainWindow *m_window = nullptr;
    std::unique_ptr<AboutOpener> m_about;
};

void TestAboutWindow::init()
{
    m_fixture.make();
    m_window = m_fixture.window();
    m_about = std::make_unique<AboutOpener>(std::make_unique<FakeRegistry>());
}

void TestAboutWindow::cleanup()
{
    m_about.reset();
    m_fixture.reset();
    m_window = nullptr;
}

AboutWindow *TestAboutWindow::openAbout()
{
    m_about->open();
    AboutWindow *w = m_about->window();
    child<QTimer>(w, "creditTimer")->stop(); // ticks are driven by the test
    return w;
}

void TestAboutWindow::moveOver(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void TestAboutWindow::tick(int n)
{
    for (int i = 0; i < n; ++i)
        m_about->onCreditTick();
}

void TestAboutWindow::creditsTable_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    // Each row shows at 550 down to 50 (eleven places), and its twelfth tick
    // puts the label back at 600.
    QTest::newRow("first tick") << 1 << 0 << 550;
    QTest::newRow("second") << 2 << 0 << 500;
    QTest::newRow("eleventh") << 11 << 0 << 50;
    QTest::newRow("twelfth goes back") << 12 << 0 << 600;
    QTest::newRow("next row starts") << 13 << 1 << 550;
    QTest::newRow("row 2") << 25 << 2 << 550;
    QTest::newRow("row 3 last place") << 47 << 3 << 50;
    QTest::newRow("48 ticks: a full cycle") << 48 << 3 << 600;
    QTest::newRow("row 0 again") << 49 << 0 << 550;
    QTest::newRow("second cycle") << 61 << 1 << 550;
    QTest::newRow("third cycle") << 97 << 0 << 550;
}

void TestAboutWindow::creditsTable()
{
    QFETCH(int, ticks);
    QFETCH(int, row);
    QFETCH(int, top);
    Credits c;
    for (int i = 0; i < ticks; ++i) {
        creditsStep(c);
        QVERIFY(c.row >= 0 && c.row <= 3);
    }
    QCOMPARE(c.caption, ::creditRows().at(row));
    QCOMPARE(c.top, top);
}

void TestAboutWindow::creditRows()
{
    const QStringList rows = ::creditRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.first(), QStringLiteral("Developed By"));
    for (int i = 1; i < 4; ++i) {
        QVERIFY(rows[i].endsWith(QStringLiteral("...[ Software Eng ]")));
        QVERIFY(rows[i].size() > QStringLiteral("...[ Software Eng ]").size());
    }
}

void TestAboutWindow::layout()
{
    AboutWindow *w = openAbout();
    QCOMPARE(w->windowTitle(), QStringLiteral("About Music Player"));
    QCOMPARE(w->geometry(), QRect(twips(w, 2340), twips(w, 1935), twips(w, 5730), twips(w, 3555)));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!w->isModal());
    auto *description = child<QLabel>(w, "descriptionLabel");
    QCOMPARE(description->text(),
             QStringLiteral("This is the music player that can be used to run mp3 or wav files. This is an "
                            "demonstration software and if any problem  occurs it does not  matter and we are not "
                            "resposponsible for any thing ."));
    QCOMPARE(child<QLabel>(w, "versionLabel")->text(), QStringLiteral("Version 1.5 Reg."));
    QVERIFY(child<QLabel>(w, "authorLabel")->text().contains(QStringLiteral("Music Player")));
    QVERIFY(child<QLabel>(w, "disclaimerLabel")->text().contains(QStringLiteral("Music Player")));
    QCOMPARE(child<QPushButton>(w, "systemInfoButton")->text(), QStringLiteral("&System Info..."));
    for (QPushButton *b : {child<QPushButton>(w, "systemInfoButton"), child<QPushButton>(w, "okButton")}) {
        // The caption fits inside the button's frame, whole.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        const QSize needed = b->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, b);
        QVERIFY2(needed.width() <= b->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                               .arg(b->text()).arg(needed.width()).arg(b->width())));
    }
    QCOMPARE(child<QPushButton>(w, "okButton")->text(), QStringLiteral("OK"));
    QVERIFY(child<QPushButton>(w, "okButton")->isDefault());
    QCOMPARE(child<QLabel>(w, "icon")->pixmap().size(), QSize(32, 32));
    QCOMPARE(child<QLabel>(w, "icon")->size(), QSize(32, 32));
    QCOMPARE(child<QFrame>(w, "background")->palette().color(QPalette::Window), QColor(0, 0, 128));
    QVERIFY(child<QFrame>(w, "creditStrip")->palette().color(QPalette::Window) != QColor(0, 0, 128));
    QVERIFY(child<QLabel>(w, "creditLabel")->text().isEmpty());
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 600));
    QVERIFY(child<QTimer>(w, "creditTimer")->interval() == 500);
}

void TestAboutWindow::oneObjectOneWindow()
{
    child<QAction>(m_window, "aboutAction")->trigger();
    AboutOpener *about = m_window->about();
    QVERIFY(about);
    AboutWindow *first = about->window();
    QVERIFY(first && first->isVisible());
    QVERIFY(child<QTimer>(first, "creditTimer")->isActive());
    child<QAction>(m_window, "aboutAction")->trigger();
    QCOMPARE(m_window->about(), about);
    QCOMPARE(about->window(), first);
    first->close();
    QTRY_VERIFY(!about->window());
    child<QAction>(m_window, "aboutAction")->trigger();
    QCOMPARE(m_window->about(), about); // the object outlives its window
    QVERIFY(about->window());
}

void TestAboutWindow::idleUntilMouseOverIcon()
{
    AboutWindow *w = openAbout();
    tick(30);
    QVERIFY(child<QLabel>(w, "creditLabel")->text().isEmpty());
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 600));
    moveOver(child<QFrame>(w, "background")); // elsewhere: nothing
    moveOver(child<QLabel>(w, "descriptionLabel"));
    QVERIFY(!m_about->creditsStarted());
    moveOver(child<QLabel>(w, "icon"));
    QVERIFY(m_about->creditsStarted());
    tick(1);
    QCOMPARE(child<QLabel>(w, "creditLabel")->text(), QStringLiteral("Developed By"));
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 550));
}

void TestAboutWindow::creditsScrollOnTicks()
{
    AboutWindow *w = openAbout();
    moveOver(child<QLabel>(w, "icon"));
    tick(13);
    QCOMPARE(child<QLabel>(w, "creditLabel")->text(), ::creditRows().at(1));
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 550));
    // The label fits its text and stays centred on its place in the strip.
    QCOMPARE(child<QLabel>(w, "creditLabel")->width(), child<QLabel>(w, "creditLabel")->sizeHint().width());
    QVERIFY(qAbs(child<QLabel>(w, "creditLabel")->geometry().center().x() - twips(w, 1507)) <= 1);
    moveOver(child<QLabel>(w, "icon")); // again: changes nothing
    tick(1);
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 500));
}

void TestAboutWindow::reopenScrollsWithoutMovement()
{
    AboutWindow *w = openAbout();
    moveOver(child<QLabel>(w, "icon"));
    tick(18); // in the middle of row 1
    w->close();
    QTRY_VERIFY(!m_about->window());
    w = openAbout();
    QVERIFY(child<QLabel>(w, "creditLabel")->text().isEmpty());
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 600));
    tick(1);
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), twips(w, 550));
    QVERIFY(::creditRows().contains(child<QLabel>(w, "creditLabel")->text()));
}

void TestAboutWindow::aboutPlayerWhileOpenChangesNothing()
{
    AboutWindow *w = openAbout();
    moveOver(child<QLabel>(w, "icon"));
    tick(5);
    w->setWindowTitle(QStringLiteral("marked"));
    const QString caption = child<QLabel>(w, "creditLabel")->text();
    const int top = child<QLabel>(w, "creditLabel")->y();
    m_about->open();
    QCOMPARE(m_about->window(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("marked"));
    QCOMPARE(child<QLabel>(w, "creditLabel")->text(), caption);
    QCOMPARE(child<QLabel>(w, "creditLabel")->y(), top);
    QCOMPARE(m_about->credits().top, 350);
}

void TestAboutWindow::okEnterEscClose_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("ok") << 0;
    QTest::newRow("enter") << 1;
    QTest::newRow("esc") << 2;
}

void TestAboutWindow::okEnterEscClose()
{
    QFETCH(int, how);
    AboutWindow *w = openAbout();
    moveOver(child<QLabel>(w, "icon"));
    if (how == 0)
        child<QPushButton>(w, "okButton")->click();
    else
        QTest::keyClick(w, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(!m_about->window());
    QVERIFY(m_about->creditsStarted());
}

void TestAboutWindow::systemInfoButton()
{
    AboutWindow *w = openAbout();
    QStringList messages;
    QStringList started;
    m_about->launcher().showMessage = [&](const QString &m) { messages << m; };
    m_about->launcher().startProgram = [&](const QString &p) {
        started << p;
        return true;
    };
    child<QPushButton>(w, "systemInfoButton")->click(); // the fake registry holds nothing
    QCOMPARE(messages, QStringList{"System Information Is Unavailable At This Time"});
    QVERIFY(started.isEmpty());
}

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
