// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mprisservice.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program started twice on a private session bus (the test runs
// under dbus-run-session): the second hands over and ends.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartHandsItsFilesToTheFirst();
    void withoutABusEveryStartIsItsOwn();
    void stationsFromTheCommandLineAndASecondStart();

private:
    void start(QProcess &p, const QStringList &args, const QProcessEnvironment &env);
    QTemporaryDir m_dir;
    QString m_program;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    // A copy of its own: its songs.ini lies beside it, in this test's folder.
    m_program = m_dir.filePath(QStringLiteral("musicplayer"));
    QVERIFY(QFile::copy(QStringLiteral(MUSICPLAYER_PATH), m_program));
    QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestSingleInstance::start(QProcess &p, const QStringList &args, const QProcessEnvironment &env)
{
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(m_program, args);
    QVERIFY(p.waitForStarted());
}

void TestSingleInstance::secondStartHandsItsFilesToTheFirst()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString song = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(song, 3.0));

    QProcess first;
    start(first, {}, env);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(MprisService::ServiceName), 10000);

    QProcess second;
    start(second, {song}, env);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    const QString playlist = m_dir.filePath(QStringLiteral("songs.ini"));
    QTRY_COMPARE(readBytes(playlist), QFile::encodeName(song) + "\r\n");
    QDBusInterface player(MprisService::ServiceName, MprisService::ObjectPath,
                          QStringLiteral("org.mpris.MediaPlayer2.Player"));
    QTRY_COMPARE(player.property("PlaybackStatus").toString(), QStringLiteral("Playing"));

    QProcess third; // no files: it only raises the first
    start(third, {}, env);
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(readBytes(playlist), QFile::encodeName(song) + "\r\n");

    QDBusInterface root(MprisService::ServiceName, MprisService::ObjectPath, QStringLiteral("org.mpris.MediaPlayer2"));
    QVERIFY(root.call(QStringLiteral("Quit")).type() == QDBusMessage::ReplyMessage);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
}

void TestSingleInstance::withoutABusEveryStartIsItsOwn()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    QProcess one;
    QProcess two;
    for (QProcess *p : {&one, &two}) {
        p->setProcessEnvironment(env);
        p->start(m_program, {});
        QVERIFY(p->waitForStarted());
    }
    QTest::qWait(1500);
    QCOMPARE(one.state(), QProcess::Running);
    QCOMPARE(two.state(), QProcess::Running);
    for (QProcess *p : {&one, &two}) {
        p->terminate();
        QVERIFY(p->waitForFinished(10000));
        const QString said = QString::fromLocal8Bit(p->readAllStandardError() + p->readAllStandardOutput());
        QVERIFY2(!said.contains(QStringLiteral("bus"), Qt::CaseInsensitive), qPrintable(said)); // says nothing of it
    }
}

void TestSingleInstance::stationsFromTheCommandLineAndASecondStart()
{
    // No station answers there: only what goes into songs.ini is looked at.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString playlist = m_dir.filePath(QStringLiteral("songs.ini"));
    QFile::remove(playlist);
    const QString pls = m_dir.filePath(QStringLiteral("stations.pls"));
    QVERIFY(writeBytes(pls, "[playlist]\nFile1=icyx://127.0.0.1:9/two\nFile2=https://127.0.0.1:9/three\n"));

    QProcess first;
    start(first, {QStringLiteral("icy://me:secret@127.0.0.1:9/one")}, env);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(MprisService::ServiceName), 10000);
    QTRY_COMPARE(readBytes(playlist), QByteArray("http://me:secret@127.0.0.1:9/one\r\n"));

    QProcess second;
    start(second, {pls}, env);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE(readBytes(playlist), QByteArray("http://me:secret@127.0.0.1:9/one\r\nhttp://127.0.0.1:9/two\r\n"
                                                 "https://127.0.0.1:9/three\r\n"));

    QDBusInterface root(MprisService::ServiceName, MprisService::ObjectPath, QStringLiteral("org.mpris.MediaPlayer2"));
    QVERIFY(root.call(QStringLiteral("Quit")).type() == QDBusMessage::ReplyMessage);
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
