// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The built program from outside, as a user and a desktop meet it: songs
// handed in play in the order given, whichever way they come. What plays is
// read over MPRIS, on a private session bus and display.
class TestHandedIn : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playInTheOrderGiven_data();
    void playInTheOrderGiven();
    void qtOptionsStartTheWindow();

private:
    QString song(const QString &name);
    void start(QProcess &p, const QStringList &args);
    bool waitForPlayer();
    // The songs heard, in order, until count of them have begun.
    QStringList songsPlayed(int count);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QProcess m_player;
};

namespace {

const QString Service = QStringLiteral("org.mpris.MediaPlayer2.musicplayer");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");

QString playingUrl()
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().first().value<QDBusVariant>().variant());
    return meta.value(QStringLiteral("xesam:url")).toString();
}

} // namespace

void TestHandedIn::init()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    m_dir = std::make_unique<QTemporaryDir>();
    // A copy of its own: its songs.ini lies beside it.
    m_program = m_dir->filePath(QStringLiteral("musicplayer"));
    QVERIFY(QFile::copy(QStringLiteral(MUSICPLAYER_PATH), m_program));
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")),
                       QFile::encodeName(song(QStringLiteral("s1.wav"))) + "\r\n" +
                           QFile::encodeName(song(QStringLiteral("s2.wav"))) + "\r\n"));
}

void TestHandedIn::cleanup()
{
    m_player.terminate();
    if (!m_player.waitForFinished(5000))
        m_player.kill();
    m_player.waitForFinished();
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(Service));
}

QString TestHandedIn::song(const QString &name)
{
    // Long enough to count as heard, short enough for a quick test.
    const QString path = m_dir->filePath(name);
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeWav(path, 0.8))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestHandedIn::start(QProcess &p, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The window on the test's own display; no sound server: GStreamer plays silently, in time.
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(m_program, args);
    QVERIFY(p.waitForStarted());
}

bool TestHandedIn::waitForPlayer()
{
    return QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(Service); },
                           10000);
}

QStringList TestHandedIn::songsPlayed(int count)
{
    QStringList played;
    QElapsedTimer clock;
    clock.start();
    while (played.size() < count && clock.elapsed() < 20000) {
        const QString url = playingUrl();
        if (!url.isEmpty() && (played.isEmpty() || played.last() != url))
            played << url;
        QTest::qWait(30);
    }
    for (QString &url : played)
        url = QUrl(url).fileName();
    return played;
}

void TestHandedIn::playInTheOrderGiven_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("played");
    // With s1, s2 listed, what is handed in plays, then what follows it
    // under the play modes: the list goes on from its last entry to its first.
    QTest::newRow("command line") << "command line" << QStringList{"s3.wav", "s4.wav", "s1.wav"};
    QTest::newRow("second start") << "second start" << QStringList{"s3.wav", "s4.wav", "s1.wav"};
    QTest::newRow("OpenUri") << "OpenUri" << QStringList{"s3.wav", "s1.wav"};
    QTest::newRow("a folder on the command line") << "folder" << QStringList{"01.wav", "02.wav", "s1.wav"};
}

void TestHandedIn::playInTheOrderGiven()
{
    QFETCH(QString, way);
    QFETCH(QStringList, played);
    const QString s3 = song(QStringLiteral("s3.wav"));
    const QString s4 = song(QStringLiteral("s4.wav"));
    if (way == QLatin1String("command line")) {
        start(m_player, {s3, s4});
    } else if (way == QLatin1String("folder")) {
        song(QStringLiteral("album/01.wav"));
        song(QStringLiteral("album/02.wav"));
        start(m_player, {m_dir->filePath(QStringLiteral("album"))});
    } else {
        start(m_player, {});
        QVERIFY(waitForPlayer());
        QCOMPARE(playingUrl(), QString()); // nothing plays yet
        if (way == QLatin1String("second start")) {
            QProcess second;
            start(second, {s3, s4});
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitCode(), 0); // handed over
        } else {
            QDBusMessage open = QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                               QStringLiteral("OpenUri"));
            open << QUrl::fromLocalFile(s3).toString();
            QCOMPARE(QDBusConnection::sessionBus().call(open).type(), QDBusMessage::ReplyMessage);
        }
    }
    QVERIFY(waitForPlayer());
    QCOMPARE(songsPlayed(played.size()), played);
}

void TestHandedIn::qtOptionsStartTheWindow()
{
    // Qt's own options are taken as any Qt program takes them.
    start(m_player, {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-qwindowtitle"),
                     QStringLiteral("Test Title")});
    QVERIFY(waitForPlayer());
    QCOMPARE(m_player.state(), QProcess::Running);
    // Its window is on the display.
    QString windows;
    QVERIFY2(QTest::qWaitFor([&] {
                 QProcess tree;
                 tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
                 tree.waitForFinished(5000);
                 windows = QString::fromLocal8Bit(tree.readAllStandardOutput());
                 return windows.contains(QStringLiteral("(\"musicplayer\""));
             }, 10000),
             qPrintable(windows));
}

QTEST_GUILESS_MAIN(TestHandedIn)
#include "tst_handedin.moc"
