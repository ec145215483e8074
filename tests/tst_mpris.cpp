// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mprisservice.h"
#include "playback/playbackcontroller.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QAction>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

// The MPRIS2 interfaces as a desktop's client sees them, over a private
// session bus (the test runs under dbus-run-session).
class TestMpris : public QObject
{
    Q_OBJECT
public slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &);
    void onSeeked(qlonglong position) { m_seeked << position; }

private slots:
    void init();
    void cleanup();
    void rootInterface();
    void raiseAndQuit();
    void playPauseAndStop();
    void nextAndPrevious();
    void callsAreCarriedOutInTheOrderSent();
    void modes();
    void metadataFollowsTheSong();
    void coverAndAlbumTags_data();
    void coverAndAlbumTags();
    void seekAndSetPosition();
    void volume();
    void openUri();
    void openUriOfAStation();
    void playerctlSeesThePlayer();
    void wrongValuesAreRefused_data();
    void wrongValuesAreRefused();
    void urisThatCannotBeSongsAreRefused_data();
    void urisThatCannotBeSongsAreRefused();
    void handedInSongsPlayInOrder();
    void aFailureRaisesOneBoxThatReturnCloses();
    void aFloodOfCallsIsAnsweredWithOneBox();

private:
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {});
    QVariant property(const QString &interface, const QString &name);
    void setProperty(const QString &interface, const QString &name, const QVariant &value);
    QStringList changedNames() const;
    WindowFixture m_fixture;
    MprisService *m_service = nullptr;
    QList<QPair<QString, QVariantMap>> m_changes;
    QList<qlonglong> m_seeked;
    int m_exits = 0;
};

const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QByteArray FiveSongs = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n/m/d.mp3\r\n/m/e.mp3\r\n";

void TestMpris::init()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    m_fixture.make(FiveSongs);
    m_fixture.window()->setExitHandler([this] { ++m_exits; });
    m_exits = 0;
    auto *core = m_fixture.player();
    MainWindow *window = m_fixture.window();
    m_service = new MprisService(core->session(), core->playback(), core->editor(), *m_fixture.media, window);
    connect(m_service, &MprisService::raiseRequested, window, &MainWindow::raiseWindow);
    connect(m_service, &MprisService::quitRequested, window, &MainWindow::quit);
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    QVERIFY(service.registerService(MprisService::ServiceName));
    QVERIFY(m_service->registerOn(QStringLiteral("service")));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QVERIFY(client.connect(MprisService::ServiceName, MprisService::ObjectPath,
                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                           SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
    QVERIFY(client.connect(MprisService::ServiceName, MprisService::ObjectPath, Player, QStringLiteral("Seeked"),
                           this, SLOT(onSeeked(qlonglong))));
    m_changes.clear();
    m_seeked.clear();
}

void TestMpris::cleanup()
{
    QDBusConnection service(QStringLiteral("service"));
    service.unregisterObject(MprisService::ObjectPath);
    service.unregisterService(MprisService::ServiceName);
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_fixture.reset();
    m_service = nullptr;
}

void TestMpris::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    m_changes << qMakePair(interface, changed);
}

QStringList TestMpris::changedNames() const
{
    QStringList names;
    for (const auto &change : m_changes)
        names << change.second.keys();
    return names;
}

// The service answers on this thread, so a call waits by running the event loop.
QDBusMessage TestMpris::call(const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(MprisService::ServiceName, MprisService::ObjectPath,
                                                          interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = QDBusConnection(QStringLiteral("client")).asyncCall(message);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
        qWarning("no answer to %s", qPrintable(method));
    // Answered first, carried out after: wait for that too.
    if (!QTest::qWaitFor([&] { return m_service->waitingCalls() == 0; }, 5000))
        qWarning("%s was never carried out", qPrintable(method));
    return pending.reply();
}

QVariant TestMpris::property(const QString &interface, const QString &name)
{
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void TestMpris::setProperty(const QString &interface, const QString &name, const QVariant &value)
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                    {interface, name, QVariant::fromValue(QDBusVariant(value))});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
}

void TestMpris::rootInterface()
{
    QCOMPARE(property(Root, QStringLiteral("Identity")).toString(), QStringLiteral("Music Player"));
    QCOMPARE(property(Root, QStringLiteral("DesktopEntry")).toString(), QStringLiteral("musicplayer"));
    QCOMPARE(property(Root, QStringLiteral("CanQuit")).toBool(), true);
    QCOMPARE(property(Root, QStringLiteral("CanRaise")).toBool(), true);
    QCOMPARE(property(Root, QStringLiteral("HasTrackList")).toBool(), false);
    QCOMPARE(property(Root, QStringLiteral("SupportedUriSchemes")).toStringList(),
             (QStringList{"file", "http", "https", "icy", "icyx"}));
    const QStringList mime = property(Root, QStringLiteral("SupportedMimeTypes")).toStringList();
    QVERIFY(mime.contains(QStringLiteral("audio/mpeg")) && mime.contains(QStringLiteral("audio/x-wav")));
    QVERIFY(mime.contains(QStringLiteral("audio/x-scpls")) && mime.contains(QStringLiteral("application/xspf+xml")));
}

void TestMpris::raiseAndQuit()
{
    QCOMPARE(call(Root, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_fixture.window()->isVisible());
    QCOMPARE(call(Root, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_exits, 1);
    QVERIFY(m_fixture.media->calls.contains(QStringLiteral("stop")));
    QVERIFY(!m_fixture.window()->isVisible());
}

void TestMpris::playPauseAndStop()
{
    FakeMediaComponent *mp = m_fixture.media;
    QCOMPARE(property(Player, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(property(Player, QStringLiteral("CanPlay")).toBool(), true);
    call(Player, QStringLiteral("Play")); // nothing selected: the first entry, as a double-click starts it
    QCOMPARE(mp->calls, (QStringList{"setFileName(/m/a.mp3)", "play"}));
    QCOMPARE(m_fixture.window()->session()->selectedRow(), 0);
    QCOMPARE(property(Player, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QTRY_VERIFY(changedNames().contains(QStringLiteral("PlaybackStatus")));
    QTRY_VERIFY(changedNames().contains(QStringLiteral("Metadata")));
    m_changes.clear();
    call(Player, QStringLiteral("Pause"));
    QCOMPARE(property(Player, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    QTRY_VERIFY(changedNames().contains(QStringLiteral("PlaybackStatus")));
    mp->calls.clear();
    call(Player, QStringLiteral("PlayPause")); // resumes, from where it was
    QCOMPARE(mp->calls, QStringList{"play"});
    call(Player, QStringLiteral("PlayPause"));
    QCOMPARE(mp->calls, (QStringList{"play", "pause"}));
    call(Player, QStringLiteral("Stop"));
    QCOMPARE(property(Player, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
}

void TestMpris::nextAndPrevious()
{
    FakeMediaComponent *mp = m_fixture.media;
    MainWindow *w = m_fixture.window();
    w->session()->selectRow(2);
    w->playback()->startSong(PlaybackController::Caller::DoubleClick);
    mp->calls.clear();
    call(Player, QStringLiteral("Next"));
    QCOMPARE(w->session()->selectedRow(), 3);
    QCOMPARE(mp->calls, (QStringList{"setFileName(/m/d.mp3)", "play"}));
    call(Player, QStringLiteral("Previous"));
    call(Player, QStringLiteral("Previous"));
    QCOMPARE(w->session()->selectedRow(), 1);
    w->session()->selectRow(0);
    call(Player, QStringLiteral("Previous")); // from the first to the last
    QCOMPARE(w->session()->selectedRow(), 4);
    call(Player, QStringLiteral("Next")); // wraps, as the end of the last song would
    QCOMPARE(w->session()->selectedRow(), 0);
    // Under Random Play, what the end of a song would start: floor(5 * 0.7).
    w->playback()->toggleRandomPlay();
    m_fixture.random->draws = {0.7f};
    call(Player, QStringLiteral("Next"));
    QCOMPARE(w->session()->selectedRow(), 3);
    QCOMPARE(w->playback()->currentFile(), QByteArray("/m/d.mp3"));
}

void TestMpris::callsAreCarriedOutInTheOrderSent()
{
    // Next, then Repeat on, sent at once on one connection: Next goes on in
    // order, as it would without Repeat.
    MainWindow *w = m_fixture.window();
    w->session()->selectRow(2);
    w->playback()->startSong(PlaybackController::Caller::DoubleClick);
    QDBusConnection client(QStringLiteral("client"));
    QDBusMessage next = QDBusMessage::createMethodCall(MprisService::ServiceName, MprisService::ObjectPath, Player,
                                                       QStringLiteral("Next"));
    QDBusMessage loop = QDBusMessage::createMethodCall(MprisService::ServiceName, MprisService::ObjectPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    loop.setArguments({Player, QStringLiteral("LoopStatus"), QVariant::fromValue(QDBusVariant(QStringLiteral("Track")))});
    QDBusPendingCall first = client.asyncCall(next);
    QDBusPendingCall second = client.asyncCall(loop);
    QVERIFY(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return m_service->waitingCalls() == 0; }, 5000));
    QCOMPARE(w->session()->selectedRow(), 3);
    QCOMPARE(w->playback()->currentFile(), QByteArray("/m/d.mp3"));
    QVERIFY(w->playback()->checkMarks().repeat);
}

void TestMpris::modes()
{
    PlaybackController *playback = m_fixture.window()->playback();
    // Without Repeat the list wraps from its last entry to its first.
    QCOMPARE(property(Player, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
    setProperty(Player, QStringLiteral("LoopStatus"), QStringLiteral("Track"));
    QVERIFY(playback->modes().repeat);
    QTRY_VERIFY(changedNames().contains(QStringLiteral("LoopStatus")));
    QCOMPARE(property(Player, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
    setProperty(Player, QStringLiteral("LoopStatus"), QStringLiteral("Playlist"));
    QVERIFY(!playback->modes().repeat);

    setProperty(Player, QStringLiteral("Shuffle"), true);
    QVERIFY(playback->modes().random);
    QVERIFY(playback->checkMarks().random);
    QTRY_VERIFY(changedNames().contains(QStringLiteral("Shuffle")));
    playback->toggleIntroPlay(); // clears Random's mark; its mode stays on
    QCOMPARE(property(Player, QStringLiteral("Shuffle")).toBool(), true);
    setProperty(Player, QStringLiteral("Shuffle"), false);
    QVERIFY(!playback->modes().random);
    QVERIFY(!playback->checkMarks().random);
}

void TestMpris::metadataFollowsTheSong()
{
    FakeMediaComponent *mp = m_fixture.media;
    MainWindow *w = m_fixture.window();
    QVariantMap none = qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    QCOMPARE(qdbus_cast<QDBusObjectPath>(none.value(QStringLiteral("mpris:trackid"))).path(),
             QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    mp->length = 200500;
    mp->songTags = {{QStringLiteral("artist"), QStringLiteral("Ada")}, {QStringLiteral("album"), QStringLiteral("Notes")}};
    w->session()->selectRow(1);
    w->playback()->startSong(PlaybackController::Caller::DoubleClick);
    QTRY_VERIFY(changedNames().contains(QStringLiteral("Metadata")));
    QVariantMap sent;
    for (const auto &change : m_changes)
        if (change.second.contains(QStringLiteral("Metadata")))
            sent = qdbus_cast<QVariantMap>(change.second.value(QStringLiteral("Metadata")));
    QCOMPARE(sent.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("b.mp3"));
    QCOMPARE(sent.value(QStringLiteral("xesam:url")).toString(), QStringLiteral("file:///m/b.mp3"));
    QCOMPARE(sent.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{"Ada"});
    QCOMPARE(sent.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Notes"));
    QCOMPARE(sent.value(QStringLiteral("mpris:length")).toLongLong(), 200500000LL);
    const QString first = qdbus_cast<QDBusObjectPath>(sent.value(QStringLiteral("mpris:trackid"))).path();
    w->playback()->next();
    const QVariantMap now = qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    QCOMPARE(now.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("c.mp3"));
    QVERIFY(qdbus_cast<QDBusObjectPath>(now.value(QStringLiteral("mpris:trackid"))).path() != first);
}

void TestMpris::coverAndAlbumTags_data()
{
    QTest::addColumn<QStringList>("beside");  // pictures in the song's folder ("text:": bytes that are none)
    QTest::addColumn<QString>("embedded");    // the file the song's own picture was kept in; empty: none
    QTest::addColumn<QString>("expected");    // what mpris:artUrl names; empty: no entry
    QTest::newRow("its own picture") << QStringList{"cover.jpg"} << "kept.jpg" << "kept.jpg";
    QTest::newRow("beside it, any case") << QStringList{"Cover.JPG", "notes.txt"} << "" << "Cover.JPG";
    QTest::newRow("cover before folder before front") << QStringList{"front.png", "Folder.jpeg", "COVER.png"} << ""
                                                      << "COVER.png";
    QTest::newRow("folder before front") << QStringList{"front.png", "folder.jpeg"} << "" << "folder.jpeg";
    QTest::newRow("its own picture gone: the one beside") << QStringList{"front.jpg"} << "gone.jpg" << "front.jpg";
    QTest::newRow("other names and kinds are not covers") << QStringList{"cover.gif", "covers.jpg", "back.jpg"} << ""
                                                         << "";
    QTest::newRow("a cover that is no picture: the next") << QStringList{"text:cover.jpg", "folder.png"} << ""
                                                          << "folder.png";
    QTest::newRow("none") << QStringList{} << "" << "";
}

void TestMpris::coverAndAlbumTags()
{
    QFETCH(QStringList, beside);
    QFETCH(QString, embedded);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    QVERIFY(writeWav(song, 0.5));
    for (const QString &name : std::as_const(beside)) {
        const bool text = name.startsWith(QLatin1String("text:"));
        const QString file = dir.filePath(text ? name.mid(5) : name);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const char *format = name.endsWith(QLatin1String("png"), Qt::CaseInsensitive) ? "PNG" : "JPEG";
        QVERIFY(text ? writeBytes(file, "picture") : picture.save(file, format));
    }
    QTemporaryDir cache;
    if (embedded == QLatin1String("kept.jpg"))
        QVERIFY(writeBytes(cache.filePath(embedded), "picture"));
    FakeMediaComponent *mp = m_fixture.media;
    mp->songTags = {{QStringLiteral("albumArtist"), QStringLiteral("Various")},
                    {QStringLiteral("trackNumber"), QStringLiteral("7")}};
    if (!embedded.isEmpty())
        mp->songTags.insert(QStringLiteral("artUrl"), QUrl::fromLocalFile(cache.filePath(embedded)).toString());
    m_fixture.player()->playHandedIn({QFile::encodeName(song)});
    QTRY_VERIFY(changedNames().contains(QStringLiteral("Metadata")));
    const QVariantMap meta = qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    QCOMPARE(meta.value(QStringLiteral("xesam:albumArtist")).toStringList(), QStringList{"Various"});
    QCOMPARE(meta.value(QStringLiteral("xesam:trackNumber")).toInt(), 7);
    if (expected.isEmpty()) {
        QVERIFY2(!meta.contains(QStringLiteral("mpris:artUrl")), qPrintable(meta.value("mpris:artUrl").toString()));
        return;
    }
    const QString folder = embedded == expected ? cache.path() : dir.path();
    QCOMPARE(meta.value(QStringLiteral("mpris:artUrl")).toString(),
             QUrl::fromLocalFile(folder + QLatin1Char('/') + expected).toString());
}

void TestMpris::seekAndSetPosition()
{
    FakeMediaComponent *mp = m_fixture.media;
    MainWindow *w = m_fixture.window();
    w->session()->selectRow(0);
    w->playback()->startSong(PlaybackController::Caller::DoubleClick);
    mp->length = 100000;
    mp->position = 10000;
    QCOMPARE(property(Player, QStringLiteral("CanSeek")).toBool(), true);
    QCOMPARE(property(Player, QStringLiteral("Position")).toLongLong(), 10000000LL);
    mp->calls.clear();
    call(Player, QStringLiteral("Seek"), {qlonglong(5000000)});
    QCOMPARE(mp->calls, QStringList{"seek(15000)"});
    QTRY_COMPARE(m_seeked, QList<qlonglong>{15000000});
    const QVariantMap meta = qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    const QDBusObjectPath track = qdbus_cast<QDBusObjectPath>(meta.value(QStringLiteral("mpris:trackid")));
    call(Player, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/not/this/track"))), qlonglong(30000000)});
    call(Player, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(300000000)}); // past the end
    QCOMPARE(mp->calls, QStringList{"seek(15000)"});
    call(Player, QStringLiteral("SetPosition"), {QVariant::fromValue(track), qlonglong(30000000)});
    QCOMPARE(mp->calls, (QStringList{"seek(15000)", "seek(30000)"}));
    QTRY_COMPARE(m_seeked.size(), 2);
}

void TestMpris::volume()
{
    QCOMPARE(property(Player, QStringLiteral("Volume")).toDouble(), 1.0);
    setProperty(Player, QStringLiteral("Volume"), 0.25);
    QCOMPARE(m_fixture.media->volume(), 25);
    QTRY_VERIFY(changedNames().contains(QStringLiteral("Volume")));
}

void TestMpris::openUri()
{
    const QString song = m_fixture.folder() + QStringLiteral("/new song.mp3");
    QVERIFY(writeBytes(song, "x"));
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(song).toString()});
    QTRY_COMPARE(m_fixture.listLines().last(), QStringLiteral("6:   new song.mp3"));
    QCOMPARE(m_fixture.window()->playback()->currentFile(), QFile::encodeName(song));
    QCOMPARE(m_fixture.window()->session()->selectedRow(), 5); // what follows counts from it
    const QDBusMessage refused = call(Player, QStringLiteral("OpenUri"), {QStringLiteral("ftp://example.org/a.mp3")});
    QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QTest::qWait(20);
    QCOMPARE(m_fixture.window()->session()->entryCount(), 6);
    // An emptied list can go nowhere, and says so.
    m_changes.clear();
    child<QAction>(m_fixture.window(), "clearListAction")->trigger();
    QTRY_VERIFY(changedNames().contains(QStringLiteral("CanGoNext")));
    QCOMPARE(property(Player, QStringLiteral("CanGoNext")).toBool(), false);
}

void TestMpris::openUriOfAStation()
{
    // Added to songs.ini as the station's URL, and started as a file would be.
    call(Player, QStringLiteral("OpenUri"), {QStringLiteral("icy://me:secret@radio.example:8000/live")});
    QTRY_COMPARE(m_fixture.listLines().last(), QStringLiteral("6:   radio.example/live"));
    QVERIFY(readBytes(m_fixture.playlistPath()).endsWith("\r\nhttp://me:secret@radio.example:8000/live\r\n"));
    QCOMPARE(m_fixture.window()->playback()->currentFile(), QByteArray("http://me:secret@radio.example:8000/live"));
    QCOMPARE(m_fixture.window()->session()->selectedRow(), 5);
    // What plays is told without the user name and password.
    const QVariantMap meta = qdbus_cast<QVariantMap>(property(Player, QStringLiteral("Metadata")));
    QCOMPARE(meta.value(QStringLiteral("xesam:url")).toString(), QStringLiteral("http://radio.example:8000/live"));
    QCOMPARE(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("radio.example/live"));
    call(Player, QStringLiteral("OpenUri"), {QStringLiteral("https://radio.example/b")});
    QTRY_COMPARE(m_fixture.window()->session()->entryCount(), 7);
    QVERIFY(readBytes(m_fixture.playlistPath()).endsWith("\r\nhttps://radio.example/b\r\n"));
    // A .pls on the disk gives its stations; one on the network is never fetched.
    const QString pls = m_fixture.folder() + QStringLiteral("/stations.pls");
    QVERIFY(writeBytes(pls, "[playlist]\nFile1=http://c.example/one\nFile2=http://c.example/two\n"));
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(pls).toString()});
    QTRY_COMPARE(m_fixture.window()->session()->entryCount(), 9);
    QVERIFY(readBytes(m_fixture.playlistPath()).endsWith("\r\nhttp://c.example/one\r\nhttp://c.example/two\r\n"));
    const QDBusMessage refused = call(Player, QStringLiteral("OpenUri"), {QStringLiteral("http://c.example/a.pls")});
    QCOMPARE(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

void TestMpris::playerctlSeesThePlayer()
{
    const QString playerctl = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    if (playerctl.isEmpty())
        QSKIP("playerctl is not installed");
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(playerctl, QStringList{QStringLiteral("--player=musicplayer")} + args);
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) // answers come from this loop
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(run({QStringLiteral("status")}), QStringLiteral("Stopped"));
    run({QStringLiteral("play")});
    QTRY_COMPARE(m_fixture.window()->playback()->currentFile(), QByteArray("/m/a.mp3"));
    QCOMPARE(run({QStringLiteral("status")}), QStringLiteral("Playing"));
    QCOMPARE(run({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), QStringLiteral("a.mp3"));
}

void TestMpris::wrongValuesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("volume as a string") << "Volume" << QVariant(QStringLiteral("loud"));
    QTest::newRow("volume not a number") << "Volume" << QVariant(std::nan(""));
    QTest::newRow("volume as an integer") << "Volume" << QVariant(1);
    QTest::newRow("shuffle as a string") << "Shuffle" << QVariant(QStringLiteral("yes"));
    QTest::newRow("loop status unknown") << "LoopStatus" << QVariant(QStringLiteral("Bogus"));
    QTest::newRow("loop status none: the list always wraps") << "LoopStatus" << QVariant(QStringLiteral("None"));
    QTest::newRow("loop status as a boolean") << "LoopStatus" << QVariant(true);
    QTest::newRow("another rate") << "Rate" << QVariant(2.0);
}

void TestMpris::wrongValuesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    PlaybackController *playback = m_fixture.window()->playback();
    playback->toggleRepeat(); // Track: a refused None must leave it so
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                    {Player, name, QVariant::fromValue(QDBusVariant(value))});
    QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QVERIFY(!reply.errorMessage().isEmpty());
    QCOMPARE(m_fixture.media->volume(), 100);
    QVERIFY(!playback->modes().random);
    QVERIFY(playback->modes().repeat);
    QCOMPARE(property(Player, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
    QCOMPARE(property(Player, QStringLiteral("Rate")).toDouble(), 1.0);
}

void TestMpris::urisThatCannotBeSongsAreRefused_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("10 MB long") << QStringLiteral("file:///") + QString(10 * 1024 * 1024, QLatin1Char('a'));
    QTest::newRow("a name longer than a path") << QStringLiteral("file:///") + QString(5000, QLatin1Char('a'));
    QTest::newRow("a device") << QStringLiteral("file:///dev/zero");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    QTest::newRow("neither a file nor a station") << QStringLiteral("ftp://example.org/a.mp3");
    QTest::newRow("a station with no host") << QStringLiteral("http:///live");
    QTest::newRow("a blank in a station's URL") << QStringLiteral("http://radio.example/a b");
}

void TestMpris::urisThatCannotBeSongsAreRefused()
{
    QFETCH(QString, uri);
    if (uri == QLatin1String("pipe")) {
        const QString pipe = m_fixture.folder() + QStringLiteral("/pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        uri = QUrl::fromLocalFile(pipe).toString();
    }
    const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {uri});
    QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QVERIFY(reply.errorMessage().size() < 100); // a reason, not the URI back
    QTest::qWait(50);
    QCOMPARE(m_fixture.window()->session()->entryCount(), 5);
    QVERIFY(m_fixture.window()->findChildren<QMessageBox *>().isEmpty());
    QVERIFY(m_fixture.media->calls.isEmpty());
}

void TestMpris::handedInSongsPlayInOrder()
{
    // Five songs listed, b selected: what is handed in plays, and what
    // follows it is what was handed in after it.
    m_fixture.window()->session()->selectRow(1);
    const QString album = m_fixture.folder() + QStringLiteral("/album");
    QVERIFY(QDir().mkpath(album));
    for (const char *name : {"01.mp3", "02.mp3"})
        QVERIFY(writeBytes(album + QLatin1Char('/') + QLatin1String(name), "x"));
    const QDBusMessage reply = call(MprisService::InstanceInterface, QStringLiteral("Open"),
                                    {QVariant::fromValue(QList<QByteArray>{QFile::encodeName(album)})});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(m_fixture.window()->session()->entryCount(), 7);
    QCOMPARE(m_fixture.window()->session()->selectedRow(), 5);
    QCOMPARE(m_fixture.window()->playback()->currentFile(), QFile::encodeName(album + QStringLiteral("/01.mp3")));
    m_fixture.media->finish();
    QCOMPARE(m_fixture.window()->playback()->currentFile(), QFile::encodeName(album + QStringLiteral("/02.mp3")));
}

void TestMpris::aFailureRaisesOneBoxThatReturnCloses()
{
    // songs.ini made a folder: the add and the reload fail alike.
    QVERIFY(QFile::remove(m_fixture.playlistPath()));
    QVERIFY(QDir().mkdir(m_fixture.playlistPath()));
    const QString song = m_fixture.folder() + QStringLiteral("/s.mp3");
    QVERIFY(writeBytes(song, "x"));
    m_fixture.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture.window()));
    const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(song).toString()});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(m_fixture.window()->findChildren<QMessageBox *>().size(), 1);
    call(Player, QStringLiteral("OpenUri"), {QUrl::fromLocalFile(song).toString()});
    QTest::qWait(50);
    QList<QMessageBox *> boxes = m_fixture.window()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1); // the same failure again: still one box
    QTRY_VERIFY(QApplication::activeModalWidget() == boxes.first());
    QTest::keyClick(boxes.first(), Qt::Key_Return);
    QTRY_VERIFY(m_fixture.window()->findChildren<QMessageBox *>().isEmpty());
    QVERIFY(m_fixture.media->calls.isEmpty());
}

void TestMpris::aFloodOfCallsIsAnsweredWithOneBox()
{
    // Ten thousand calls, each adding a song that is not there.
    QDBusConnection client(QStringLiteral("client"));
    QList<QDBusPendingCall> pending;
    for (int i = 0; i < 10000; ++i) {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisService::ServiceName, MprisService::ObjectPath,
                                                              Player, QStringLiteral("OpenUri"));
        message << QStringLiteral("file:///gone/%1.mp3").arg(i);
        pending << client.asyncCall(message);
    }
    QVERIFY(QTest::qWaitFor([&] {
        return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall &c) { return c.isFinished(); });
    }, 60000));
    for (const QDBusPendingCall &c : std::as_const(pending))
        QVERIFY(!c.isError());
    QTRY_VERIFY(!m_fixture.window()->findChildren<QMessageBox *>().isEmpty());
    QTest::qWait(100);
    const QList<QMessageBox *> boxes = m_fixture.window()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first()->text().size() < 2000, qPrintable(boxes.first()->text().left(200)));
    QVERIFY(boxes.first()->text().contains(QStringLiteral("more")));
    QCOMPARE(m_fixture.window()->session()->entryCount(), 5);
}

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
