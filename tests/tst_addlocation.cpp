// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/addlocationcommand.h"
#include "playlist/locationwindow.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QUrl>

// Add Location in the main window, and a station dropped on the list.
class TestAddLocation : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void actionForAnyMenu();
    void typedUrlIsAddedAndPlaysAsOpenWould_data();
    void typedUrlIsAddedAndPlaysAsOpenWould();
    void badUrlIsToldInTheWindow();
    void cancelAddsNothing();
    void oneWindowAtATime();
    void droppedStationIsAdded_data();
    void droppedStationIsAdded();

private:
    void make(const QByteArray &songsIni);
    // Ctrl+L in the main window; the location window it opened.
    LocationWindow *pressCtrlL();
    MainWindow *window() const { return m_fixture.window(); }
    QString caption() const { return child<QLabel>(window(), "nowPlayingLabel")->text(); }
    WindowFixture m_fixture;
};

void TestAddLocation::cleanup()
{
    m_fixture.reset();
}

void TestAddLocation::make(const QByteArray &songsIni)
{
    m_fixture.make(songsIni);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

LocationWindow *TestAddLocation::pressCtrlL()
{
    QTest::keyClick(window(), Qt::Key_L, Qt::ControlModifier);
    LocationWindow *location = window()->addLocation()->locationWindow();
    if (!location || !location->isVisible())
        return nullptr;
    return location;
}

void TestAddLocation::actionForAnyMenu()
{
    make(QByteArray());
    QAction *action = window()->addLocation()->action();
    QCOMPARE(action->text(), QStringLiteral("Add &Location…"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QVERIFY(window()->actions().contains(action)); // the shortcut works without any menu
    QCOMPARE(window()->findChild<QAction *>(QStringLiteral("addLocationAction")), action);
}

void TestAddLocation::typedUrlIsAddedAndPlaysAsOpenWould_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QString>("title");
    QTest::newRow("http") << "http://radio.example:8000/live" << QByteArray("http://radio.example:8000/live")
                          << "radio.example/live";
    QTest::newRow("icy with a password") << "icy://me:secret@radio.example/jazz"
                                         << QByteArray("http://me:secret@radio.example/jazz") << "radio.example/jazz";
}

void TestAddLocation::typedUrlIsAddedAndPlaysAsOpenWould()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, kept);
    QFETCH(QString, title);
    make("/m/a.mp3\r\n");
    LocationWindow *location = pressCtrlL();
    QVERIFY(location);
    QLineEdit *field = location->field();
    QVERIFY(!field->accessibleName().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!location->isVisible());
    QCOMPARE(readBytes(m_fixture.playlistPath()), "/m/a.mp3\r\n" + kept + "\r\n");
    QCOMPARE(m_fixture.listLines(), (QStringList{"1:   a.mp3", "2:   " + title}));
    QCOMPARE(window()->session()->selectedRow(), -1);
    QCOMPARE(m_fixture.media->calls, (QStringList{"setFileName(" + QString::fromLatin1(kept) + ")", "play"}));
    QCOMPARE(caption(), title);
    QCOMPARE(m_fixture.player()->marquee().text(), "Playing Song Title:" + title);
}

void TestAddLocation::badUrlIsToldInTheWindow()
{
    make("/m/a.mp3\r\n");
    LocationWindow *location = pressCtrlL();
    QVERIFY(location);
    QTest::keyClicks(location->field(), QStringLiteral("ftp://me:secret@radio.example/live"));
    QTest::keyClick(location->field(), Qt::Key_Return);
    // It stays open, says why, and names the URL without the password.
    QVERIFY(location->isVisible());
    const QString refusal = location->refusal();
    QVERIFY2(refusal.contains(QStringLiteral("ftp://radio.example/live")), qPrintable(refusal));
    QVERIFY(!refusal.contains(QStringLiteral("secret")));
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/a.mp3\r\n"));
    QVERIFY(m_fixture.media->calls.isEmpty());
    // A fix takes the refusal away, and goes in.
    location->field()->clear();
    QTest::keyClicks(location->field(), QStringLiteral("https://radio.example/live"));
    QVERIFY(location->refusal().isEmpty());
    location->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!location->isVisible());
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/a.mp3\r\nhttps://radio.example/live\r\n"));
}

void TestAddLocation::cancelAddsNothing()
{
    make("/m/a.mp3\r\n");
    LocationWindow *location = pressCtrlL();
    QVERIFY(location);
    QTest::keyClicks(location->field(), QStringLiteral("http://radio.example/live"));
    QTest::keyClick(location->field(), Qt::Key_Escape);
    QVERIFY(!location->isVisible());
    QCOMPARE(readBytes(m_fixture.playlistPath()), QByteArray("/m/a.mp3\r\n"));
    QVERIFY(m_fixture.media->calls.isEmpty());
    // The next opening starts empty.
    location = pressCtrlL();
    QVERIFY(location);
    QVERIFY(location->field()->text().isEmpty());
}

void TestAddLocation::oneWindowAtATime()
{
    make(QByteArray());
    LocationWindow *location = pressCtrlL();
    QVERIFY(location);
    QTest::keyClicks(location->field(), QStringLiteral("http://radio"));
    window()->addLocation()->action()->trigger();
    QCOMPARE(window()->addLocation()->locationWindow(), location);
    QCOMPARE(window()->findChildren<LocationWindow *>().size(), 1);
    QCOMPARE(location->field()->text(), QStringLiteral("http://radio")); // what was typed stays
}

void TestAddLocation::droppedStationIsAdded_data()
{
    QTest::addColumn<QByteArray>("songsIni");
    QTest::addColumn<bool>("plays");
    QTest::newRow("a listed player: it is added") << QByteArray("/m/a.mp3\r\n") << false;
    QTest::newRow("an empty player: it plays") << QByteArray() << true;
}

void TestAddLocation::droppedStationIsAdded()
{
    QFETCH(QByteArray, songsIni);
    QFETCH(bool, plays);
    make(songsIni);
    QWidget *viewport = child<QListView>(window(), "playlistView")->viewport();
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("icy://radio.example:8000/live"))});
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    QVERIFY(dropped.isAccepted());
    QCOMPARE(readBytes(m_fixture.playlistPath()), songsIni + "http://radio.example:8000/live\r\n");
    QCOMPARE(m_fixture.listLines().last(), QStringLiteral("%1:   radio.example/live").arg(plays ? 1 : 2));
    QCOMPARE(m_fixture.media->calls.isEmpty(), !plays);
}

QTEST_MAIN(TestAddLocation)
#include "tst_addlocation.moc"
