// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Streams from a real Icecast server of the test's own: Debian's icecast2
// as this user (a config in a temporary folder, a free port), fed an MP3
// of a test file in real time by GStreamer's shout2send, played through the
// real engine.
class TestIcecast : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each of the two tests, so both
    // start with a server, a feed and an engine of their own.
    void initTestCase();
    void init();
    void cleanup();
    void playsAndNamesItself();
    void serverGoneAndBackPlaysOn();

private:
    bool startServer();
    bool startFeed();
    void stopServer();
    // The feed is on: the mount answers a listener. A feed that came too
    // early for a server just started is started again.
    bool feedUntilMounted();
    bool setTitle(const QByteArray &title);
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(m_port) + "/radio.mp3"; }

    QString m_icecast;
    QString m_launch;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Chosen anew in init and kept for the whole test: a server stopped and started again inside
    // one test comes back at the address url() already gave the player.
    quint16 m_port = 0;
    QProcess m_server;
    QProcess m_feed;
    // Declared before m_list, which refers to it: members are destroyed in reverse order, so the
    // list goes first here too.
    std::unique_ptr<GstEngine> m_engine;
    std::unique_ptr<ListPlayer> m_list;
};

namespace {

// Milliseconds. The polled waits return as soon as their condition holds, so the full time is
// spent only when something fails.
constexpr int Bound = 20000;
const char *const SourcePassword = "source-secret";
const char *const AdminPassword = "admin-secret";

// Listening on port 0 makes the system pick an unused port. The probe closes as it goes out of
// scope, which leaves the number for Icecast to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// A skip here skips the whole class, so a machine without the two programs reports no failures.
void TestIcecast::initTestCase()
{
    m_icecast = QStandardPaths::findExecutable(u"icecast2"_s);
    m_launch = QStandardPaths::findExecutable(u"gst-launch-1.0"_s);
    if (m_icecast.isEmpty() || m_launch.isEmpty())
        QSKIP("icecast2 and gst-launch-1.0 are in the test packages (scripts/setup.sh --tests)");
}

void TestIcecast::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Icecast started by root gives its rights up to nobody, who writes the logs here.
    if (::geteuid() == 0)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
    // The feed opens this file by its path, so it is written before feedUntilMounted starts the
    // feed.
    QVERIFY(writeWav(m_dir->filePath(u"tone.wav"_s), 60.0));
    m_port = freePort();
    QVERIFY(startServer());
    QVERIFY(feedUntilMounted());
    // Made last: by now the mount answers, so a test's first play meets a running stream.
    m_engine = std::make_unique<GstEngine>(GstEngine::Output::Silent);
    m_list = std::make_unique<ListPlayer>(*m_engine);
}

void TestIcecast::cleanup()
{
    // The list refers to the engine and goes before it. The player is gone before its stream is
    // cut, so ending a test does not start a reconnection.
    m_list.reset();
    m_engine.reset();
    m_feed.kill();
    m_feed.waitForFinished();
    stopServer();
}

bool TestIcecast::startServer()
{
    const QString dir = m_dir->path();
    const QString owner = ::geteuid() == 0
        ? u"<changeowner><user>nobody</user><group>nogroup</group></changeowner>"_s
        : QString();
    // The multi-argument arg fills all places in one pass, so a value that held a percent sign and
    // a digit would not be filled again. The feed logs in with %1 and setTitle with %2; %4 puts
    // logs and pid file into the temporary folder. The server listens on the loopback address
    // only.
    const QString config = uR"(<icecast>
  <location>test</location><admin>test@localhost</admin>
  <limits><clients>20</clients><sources>2</sources><burst-size>65536</burst-size>
    <source-timeout>10</source-timeout></limits>
  <authentication><source-password>%1</source-password><admin-user>admin</admin-user>
    <admin-password>%2</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>%3</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>0</fileserve>
  <paths><basedir>%4</basedir><logdir>%4</logdir><pidfile>%4/icecast.pid</pidfile>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>%5</security>
</icecast>
)"_s.arg(QLatin1String(SourcePassword), QLatin1String(AdminPassword), QString::number(m_port), dir, owner);
    const QString file = m_dir->filePath(u"icecast.xml"_s);
    if (!writeBytes(file, config.toUtf8()))
        return false;
    // One hex digit each for owner, user, group and others: the first two read and write, the rest
    // only read, so the server can still read it as another user.
    QFile::setPermissions(file, QFileDevice::Permissions(0x6644));
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(m_icecast, {u"-c"_s, file});
    if (!m_server.waitForStarted())
        return false;
    // Listening once a connection is taken.
    return QTest::qWaitFor([this] {
        // A new socket for each try; it closes when the lambda returns, so no probe stays
        // connected.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        return probe.waitForConnected(200);
    }, Bound);
}

// Killed, not asked to end, so listeners lose the stream abruptly. The wait matters for a restart:
// a QProcess cannot be started while it still runs.
void TestIcecast::stopServer()
{
    m_server.kill();
    m_server.waitForFinished();
}

// True means only that the process runs, not that the mount exists; feedUntilMounted finds that
// out. identity with sync=true holds buffers back to their clock time, so the file goes out at
// playing speed.
bool TestIcecast::startFeed()
{
    m_feed.setProcessChannelMode(QProcess::ForwardedChannels);
    m_feed.start(m_launch, {u"-q"_s, u"filesrc"_s, u"location="_s + m_dir->filePath(u"tone.wav"_s), u"!"_s,
                            u"wavparse"_s, u"!"_s, u"identity"_s, u"sync=true"_s, u"!"_s, u"audioconvert"_s, u"!"_s, u"lamemp3enc"_s, u"!"_s, u"shout2send"_s,
                            u"ip=127.0.0.1"_s, u"port="_s + QString::number(m_port),
                            u"password="_s + QLatin1String(SourcePassword), u"mount=/radio.mp3"_s,
                            u"streamname=Test Icecast"_s});
    return m_feed.waitForStarted();
}

bool TestIcecast::feedUntilMounted()
{
    return QTest::qWaitFor([this] {
        // A feed that could not reach the server has exited, so its state is NotRunning and this
        // try starts another; one still running is left alone.
        if (m_feed.state() == QProcess::NotRunning && !startFeed())
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (!probe.waitForConnected(500))
            return false;
        // Asks as a listener would. The status line has 200 once a source feeds the mount; before
        // that the answer is an error and the polling goes on.
        probe.write("GET /radio.mp3 HTTP/1.0\r\n\r\n");
        if (!probe.waitForReadyRead(1000))
            return false;
        return probe.readLine().contains(" 200 ");
    }, Bound);
}

// Sets the song title through Icecast's admin interface, with the admin password as Basic
// authorization. The title is percent-encoded because its spaces would break the request line.
// False on no connection, no answer or a status other than 200.
bool TestIcecast::setTitle(const QByteArray &title)
{
    QTcpSocket admin;
    admin.connectToHost(QHostAddress::LocalHost, m_port);
    if (!admin.waitForConnected(Bound))
        return false;
    const QByteArray auth = QByteArray("admin:").append(AdminPassword).toBase64();
    admin.write("GET /admin/metadata?mount=/radio.mp3&mode=updinfo&song=" + title.toPercentEncoding()
                + " HTTP/1.0\r\nAuthorization: Basic " + auth + "\r\n\r\n");
    return admin.waitForReadyRead(Bound) && admin.readLine().contains(" 200 ");
}

void TestIcecast::playsAndNamesItself()
{
    // The spies are made before play(), so no early signal is missed.
    QSignalSpy heard(m_engine.get(), &Engine::heard);
    QSignalSpy errors(m_engine.get(), &Engine::error);
    m_list->setFile(url());
    m_list->play();
    QVERIFY(heard.wait(Bound));
    // The stream's name, given to shout2send as streamname, is expected as the album.
    QVERIFY(QTest::qWaitFor([this] { return m_engine->tags().value(u"album"_s) == u"Test Icecast"; }, Bound));
    // One string carries both names: it is split at the dash into artist "Icecast Artist" and
    // title "Icecast Song". Once the title is there, the artist is compared without another wait.
    QVERIFY(setTitle("Icecast Artist - Icecast Song"));
    QVERIFY(QTest::qWaitFor([this] { return m_engine->tags().value(u"title"_s) == u"Icecast Song"; }, Bound));
    QCOMPARE(m_engine->tags().value(u"artist"_s), u"Icecast Artist"_s);
    // A live stream has no known length, told as 0.
    QCOMPARE(m_engine->duration(), 0);
    QVERIFY(errors.isEmpty());
}

void TestIcecast::serverGoneAndBackPlaysOn()
{
    QSignalSpy heard(m_engine.get(), &Engine::heard);
    QSignalSpy errors(m_engine.get(), &Engine::error);
    QSignalSpy reconnecting(m_engine.get(), &Engine::reconnectingChanged);
    m_list->setFile(url());
    m_list->play();
    QVERIFY(heard.wait(Bound));
    // Feed and server both go, so the engine loses its connection and finds nobody at the port
    // until startServer runs again.
    m_feed.kill();
    m_feed.waitForFinished();
    stopServer();
    QVERIFY(reconnecting.wait(Bound));
    QCOMPARE(reconnecting.last().first().toBool(), true);
    QVERIFY(startServer());
    QVERIFY(feedUntilMounted());
    QVERIFY(reconnecting.wait(Bound));
    QCOMPARE(reconnecting.last().first().toBool(), false);
    // Playing again without another play(), and with no error told: the loss shows only through
    // reconnectingChanged, true and then false.
    QCOMPARE(m_engine->state(), Playback::State::Playing);
    QVERIFY(errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestIcecast)
#include "tst_icecast.moc"
