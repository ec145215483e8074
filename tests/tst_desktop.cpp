// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopintegration.h"
#include "app/playersettings.h"
#include "app/settingswindow.h"
#include "app/songnotifier.h"
#include "app/trayicon.h"
#include "app/traymenu.h"
#include "playback/mediapanel.h"
#include "playlist/playlistsession.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>

// A notification server of the test's own, as the desktop's would answer.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The parts of a call that the tests look at; the application name, icon, actions and timeout
    // are dropped.
    struct Call
    {
        // Zero asks for a new notification, another number for the replacement of the one with
        // that id.
        uint replacesId;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public slots:
    // The types and their order make up the D-Bus signature, so they must stay as the notification
    // interface has them. The call is stored before the id is worked out: the first new one gets
    // 101, a second new one 102, and a replacement keeps its id. The signal notified() goes out
    // before the answer does, so a test that depends on the id must wait for the notifier's
    // answered() instead.
    uint Notify(const QString &, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        calls.append({replacesId, summary, body, hints});
        emit notified();
        return replacesId ? replacesId : uint(100 + calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

signals:
    void notified();
};

// The settings window's menu item, the tray's menu and the song notification
// over a player with a fake component, on a private session bus (the test
// runs under dbus-run-session). The offscreen platform has no tray.
class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settingsIsTheOptionsMenusLastItem();
    void trayMenuDrivesThePlayer_data();
    void trayMenuDrivesThePlayer();
    void nextGoesByThePlayModes();
    void showHideAndExit();
    void withoutATrayClosingEndsAsAlways();
    void twoSongStartsGiveTwoNotificationsTheSecondReplacing();
    void noNotificationWhenOffOrTheWindowIsActive();
    void aChosenOutputGoneIsSaidInThePanel();

private:
    // Puts together the settings, the notification server and the desktop parts. Tests that need
    // just a TrayMenu do without it.
    void makeDesktop(const QByteArray &settingsText = {});
    void playRow(int row);

    WindowFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlayerSettings> m_settings;
    // Made from the settings and the fixture's window, so cleanup() ends it before either of them.
    std::unique_ptr<DesktopIntegration> m_desktop;
    // One server object lives through all the tests. makeDesktop() puts it on the bus, cleanup()
    // takes it off, and init() clears its calls.
    NotificationServer m_server;
    // How often the window asked for the program's end; the handler set in init() counts instead
    // of ending the test.
    int m_exits = 0;
};

const QByteArray ThreeSongs = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n";

void TestDesktop::init()
{
    // Without a session bus the notifications could not be tested, so each test stops here with a
    // hint on how to run it.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    m_fixture.make(ThreeSongs);
    m_exits = 0;
    m_fixture.window()->setExitHandler([this] { ++m_exits; });
    m_dir = std::make_unique<QTemporaryDir>();
    m_server.calls.clear();
}

void TestDesktop::cleanup()
{
    m_desktop.reset();
    m_settings.reset();
    m_fixture.reset();
    // Naming a connection that was never opened gives one that is not connected. That is the case
    // after tests that did not call makeDesktop(), which then have nothing to take down.
    QDBusConnection server(QStringLiteral("server"));
    if (server.isConnected()) {
        server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }
    // This setting belongs to the whole application, and hiding the window from the tray turns it
    // off. A test that stops early would otherwise hand the changed value to the next one.
    QApplication::setQuitOnLastWindowClosed(true);
}

// The order counts. The text must be in the file before the settings read it, and the server must
// be on the bus before the desktop parts are made. With no text there is no file, and the settings
// start from their defaults.
void TestDesktop::makeDesktop(const QByteArray &settingsText)
{
    const QString file = m_dir->filePath(QStringLiteral("musicplayer.conf"));
    if (!settingsText.isEmpty())
        QVERIFY(writeBytes(file, settingsText));
    m_settings = std::make_unique<PlayerSettings>(file);
    // A second connection under its own name, apart from sessionBus(). The player and the server
    // share a process, yet the calls between them travel over the bus as they would on a desktop.
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    m_desktop = std::make_unique<DesktopIntegration>(*m_settings, *m_fixture.window(), nullptr,
                                                     QDBusConnection::sessionBus());
}

// Rows count from 0, so row 1 is /m/b.mp3. The song is started the way a double click does it, and
// then the fake component is told to play, as no real one is there to do so.
void TestDesktop::playRow(int row)
{
    m_fixture.player()->session().selectRow(row);
    m_fixture.player()->playback().startSong(PlaybackController::Caller::DoubleClick);
    m_fixture.media->startPlaying();
}

void TestDesktop::settingsIsTheOptionsMenusLastItem()
{
    makeDesktop();
    // The menu is found by its object name, so a changed caption does not break this.
    auto *options = child<QMenu>(m_fixture.window(), "optionsMenu");
    const QList<QAction *> items = options->actions();
    QVERIFY(items.size() >= 2);
    QCOMPARE(items.last()->text(), QStringLiteral("Settings…"));
    QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The separator sets the item apart from the player's own options.
    QVERIFY(items.at(items.size() - 2)->isSeparator());
    items.last()->trigger();
    QVERIFY(m_desktop->settingsWindow());
    QVERIFY(m_desktop->settingsWindow()->isVisible());
    // One window, however often it is asked for.
    SettingsWindow *first = m_desktop->settingsWindow();
    items.last()->trigger();
    QCOMPARE(m_desktop->settingsWindow(), first);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Counts the visible ones among the application's windows. The pointer compared above would
    // not show a second window that was opened and forgotten.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<SettingsWindow *>(w) && w->isVisible(); }),
             1);
}

void TestDesktop::trayMenuDrivesThePlayer_data()
{
    QTest::addColumn<QString>("item");
    // States are passed as int, so the enum needs no registration as a type for test data.
    QTest::addColumn<int>("stateBefore"); // Playback::State
    QTest::addColumn<int>("stateAfter");
    QTest::newRow("play/pause pauses") << "trayPlayPause" << int(Playback::State::Playing)
                                       << int(Playback::State::Paused);
    QTest::newRow("play/pause resumes") << "trayPlayPause" << int(Playback::State::Paused)
                                        << int(Playback::State::Playing);
    QTest::newRow("play/pause plays the selected") << "trayPlayPause" << int(Playback::State::Stopped)
                                                   << int(Playback::State::Playing);
    QTest::newRow("stop") << "trayStop" << int(Playback::State::Playing) << int(Playback::State::Stopped);
}

void TestDesktop::trayMenuDrivesThePlayer()
{
    QFETCH(QString, item);
    QFETCH(int, stateBefore);
    QFETCH(int, stateAfter);
    // Built straight on the window and not through makeDesktop(): the menu can be driven without a
    // tray to show it.
    TrayMenu tray(*m_fixture.window());
    // Stopped still needs a selected row, because that is the song Play has to start.
    if (stateBefore != int(Playback::State::Stopped))
        playRow(1);
    else
        m_fixture.player()->session().selectRow(1);
    if (stateBefore == int(Playback::State::Paused))
        m_fixture.media->pause();
    // Makes sure the starting state was truly reached, or a row could pass without the item doing
    // anything.
    QCOMPARE(int(m_fixture.media->state()), stateBefore);
    // Sent by hand in place of opening the menu, which gives it the chance to bring its captions
    // up to date.
    emit tray.menu()->aboutToShow();
    const bool playing = m_fixture.media->state() == Playback::State::Playing;
    QCOMPARE(tray.playPauseAction()->text(), playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    // The item is found by the object name given in the row.
    child<QAction>(tray.menu(), qPrintable(item))->trigger();
    QCOMPARE(int(m_fixture.media->state()), stateAfter);
    // Row 1 is the second entry, whether it was playing, paused or just selected.
    if (stateAfter != int(Playback::State::Stopped))
        QCOMPARE(m_fixture.media->fileName(), QByteArray("/m/b.mp3"));
}

void TestDesktop::nextGoesByThePlayModes()
{
    TrayMenu tray(*m_fixture.window());
    playRow(0);
    // With no play mode on, Next goes from row 0 to row 1.
    tray.nextAction()->trigger();
    QCOMPARE(m_fixture.media->fileName(), QByteArray("/m/b.mp3"));
    // With Repeat on, Next is what the song's end would start: the same entry.
    m_fixture.player()->playback().toggleRepeat();
    // A plain step onward would give /m/c.mp3 here.
    tray.nextAction()->trigger();
    QCOMPARE(m_fixture.media->fileName(), QByteArray("/m/b.mp3"));
    QCOMPARE(m_fixture.media->state(), Playback::State::Playing);
}

void TestDesktop::showHideAndExit()
{
    MainWindow *window = m_fixture.window();
    TrayMenu tray(*window);
    // The window has not been shown yet, so the item offers to show it.
    QCOMPARE(tray.showHideAction()->text(), QStringLiteral("S&how the window"));
    // The items say what they would do whenever the window changes, not only when the menu opens.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    playRow(0);
    QCOMPARE(tray.showHideAction()->text(), QStringLiteral("&Hide the window"));
    tray.showHideAction()->trigger();
    QVERIFY(!window->isVisible());
    // Hidden is not closed: nothing stops and the program goes on.
    QCOMPARE(m_fixture.media->state(), Playback::State::Playing);
    // Hiding takes away the last visible window, which would end a program with this setting on.
    // It is off while the window is hidden and on again once it is back, so that closing ends the
    // program as before.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(tray.showHideAction()->text(), QStringLiteral("S&how the window"));
    tray.toggleWindow();
    QVERIFY(window->isVisible());
    QVERIFY(QApplication::quitOnLastWindowClosed());
    tray.exitAction()->trigger();
    // The handler must be called once, not once for the item and again for the closing window.
    QCOMPARE(m_exits, 1);
    QCOMPARE(m_fixture.media->state(), Playback::State::Stopped);
}

void TestDesktop::withoutATrayClosingEndsAsAlways()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // Both settings ask for the tray, yet there is none. If closing merely hid the window now,
    // nothing would be left to bring it back.
    makeDesktop("[Desktop]\nTrayIcon=true\nCloseToTray=true\n");
    QVERIFY(!m_desktop->tray().isShown());
    MainWindow *window = m_fixture.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    playRow(0);
    // The title bar's close, as the window manager asks it.
    QVERIFY(window->windowHandle()->close());
    QVERIFY(!window->isVisible());
    // The song has stopped, which tells closing apart from hiding: a hidden window's song plays
    // on.
    QCOMPARE(m_fixture.media->state(), Playback::State::Stopped);
}

void TestDesktop::twoSongStartsGiveTwoNotificationsTheSecondReplacing()
{
    makeDesktop("[Desktop]\nNotify=true\n");
    QSignalSpy notified(&m_server, &NotificationServer::notified);
    // The answer carries the id that the second notification has to replace. Waiting for it before
    // the next song starts keeps the second call from going out without that id.
    QSignalSpy answered(&m_desktop->notifier(), &SongNotifier::answered);
    // The tags are set before the song starts, so they are there when the notification is put
    // together.
    m_fixture.media->songTags = {{QStringLiteral("title"), QStringLiteral("First Song")},
                                 {QStringLiteral("artist"), QStringLiteral("Someone")},
                                 {QStringLiteral("artUrl"), QStringLiteral("file:///tmp/cover%20one.png")}};
    playRow(0);
    QVERIFY(answered.wait());
    m_fixture.media->songTags = {{QStringLiteral("title"), QStringLiteral("Second Song")}};
    m_fixture.media->goOnToNext();
    QVERIFY(answered.wait());
    QCOMPARE(m_server.calls.size(), 2);
    const NotificationServer::Call &first = m_server.calls.at(0);
    QCOMPARE(first.replacesId, 0u);
    QCOMPARE(first.summary, QStringLiteral("First Song"));
    QCOMPARE(first.body, QStringLiteral("Someone"));
    QCOMPARE(first.hints.value(QStringLiteral("image-path")).toString(), QStringLiteral("/tmp/cover one.png"));
    const NotificationServer::Call &second = m_server.calls.at(1);
    // The server answered the first call with 100 + 1.
    QCOMPARE(second.replacesId, 101u); // the first's id
    QCOMPARE(second.summary, QStringLiteral("Second Song"));
    // The second song has no picture, and the first one's must not stay with it.
    QVERIFY(!second.hints.contains(QStringLiteral("image-path")));
}

void TestDesktop::noNotificationWhenOffOrTheWindowIsActive()
{
    // A call that never comes cannot be waited for. The first two songs must cause none, and the
    // third must cause one, so finding exactly one call at the end shows that the earlier two were
    // silent.
    makeDesktop("[Desktop]\nNotify=false\n");
    QSignalSpy answered(&m_desktop->notifier(), &SongNotifier::answered);
    playRow(0);
    // With it on, the window in front: none either.
    m_settings->setNotify(true);
    MainWindow *window = m_fixture.window();
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    playRow(1);
    // Then one, so a call would have come by now.
    window->hide();
    // The window stops being active some time after hide(), once the event loop has run. Starting
    // the song sooner could still count as having the window in front.
    QTRY_VERIFY(!window->isActiveWindow());
    playRow(2);
    QVERIFY(answered.wait());
    QCOMPARE(m_server.calls.size(), 1);
    // This is the third song, and without tags its file name serves as the summary.
    QCOMPARE(m_server.calls.at(0).summary, QStringLiteral("c.mp3"));
}

void TestDesktop::aChosenOutputGoneIsSaidInThePanel()
{
    makeDesktop("[Playback]\nOutput=Second\n");
    SoundOutputChoice &outputs = m_desktop->outputs();
    // Each device has a shown name and a name for the sound system. The setting holds the shown
    // one, "Second", and deviceName() gives the other, "two".
    outputs.setDevices({{QStringLiteral("First"), "one"}, {QStringLiteral("Second"), "two"}});
    QCOMPARE(outputs.deviceName(), QByteArray("two"));
    MediaPanel *panel = m_fixture.window()->mediaPanel();
    // While the chosen device is there, nothing is said; this makes the message below the result
    // of its going.
    QVERIFY(panel->message().isEmpty());
    outputs.setDevices({{QStringLiteral("First"), "one"}});
    // The message must name the missing device, so the user knows which one to look for.
    QVERIFY2(panel->message().contains(QStringLiteral("Second")), qPrintable(panel->message()));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
