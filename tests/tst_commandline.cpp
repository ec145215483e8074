// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using ByteList = QList<QByteArray>;

// The command line, read in process and run as the real program.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void program_data();
    void program();
};

void TestCommandLine::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("musicplayer"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5"));
}

void TestCommandLine::parse_data()
{
    QTest::addColumn<ByteList>("argv");
    QTest::addColumn<bool>("exitNow");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<ByteList>("paths");
    QTest::newRow("nothing") << ByteList{"musicplayer"} << false << 0 << ByteList{};
    QTest::newRow("files, relative and absolute")
        << ByteList{"musicplayer", "a.mp3", "/m/b.wav", "sub/c.mp3"} << false << 0
        << ByteList{"/here/a.mp3", "/m/b.wav", "/here/sub/c.mp3"};
    QTest::newRow("a folder") << ByteList{"musicplayer", "/music/album"} << false << 0 << ByteList{"/music/album"};
    QTest::newRow("stations, as given") << ByteList{"musicplayer", "http://radio.example/live", "ICY://b.example/",
                                                    "https://me:pw@c.example/x", "http/a.mp3", "icy:a.mp3"}
                                        << false << 0
                                        << ByteList{"http://radio.example/live", "ICY://b.example/",
                                                    "https://me:pw@c.example/x", "/here/http/a.mp3",
                                                    "/here/icy:a.mp3"};
    QTest::newRow("bytes that are not UTF-8") << ByteList{"musicplayer", "/m/caf\xe9.mp3"} << false << 0
                                              << ByteList{"/m/caf\xe9.mp3"};
    QTest::newRow("a name with a line break") << ByteList{"musicplayer", "/m/two\nlines.mp3"} << false << 0
                                              << ByteList{"/m/two\nlines.mp3"};
    QTest::newRow("a name like an option, after --") << ByteList{"musicplayer", "--", "-odd.mp3"} << false << 0
                                                     << ByteList{"/here/-odd.mp3"};
    QTest::newRow("Qt's options and their values")
        << ByteList{"musicplayer", "-style", "fusion", "a.mp3", "-reverse", "b.mp3", "--platform=offscreen",
                    "-qwindowtitle", "x.mp3"}
        << false << 0 << ByteList{"/here/a.mp3", "/here/b.mp3"};
    QTest::newRow("help") << ByteList{"musicplayer", "--help", "a.mp3"} << true << 0 << ByteList{};
    QTest::newRow("help with Qt's options") << ByteList{"musicplayer", "--help-all"} << true << 0 << ByteList{};
    QTest::newRow("version") << ByteList{"musicplayer", "--version"} << true << 0 << ByteList{};
    QTest::newRow("unknown option") << ByteList{"musicplayer", "--bogus", "a.mp3"} << true << 2 << ByteList{};
}

void TestCommandLine::parse()
{
    QFETCH(ByteList, argv);
    QFETCH(bool, exitNow);
    QFETCH(int, exitCode);
    QFETCH(ByteList, paths);
    std::vector<const char *> raw;
    for (const QByteArray &a : argv)
        raw.push_back(a.constData());
    const CommandLine command = parseCommandLine(int(raw.size()), raw.data(), "/here");
    QCOMPARE(command.exitNow, exitNow);
    QCOMPARE(command.exitCode, exitCode);
    QCOMPARE(ByteList(command.paths.begin(), command.paths.end()), paths);
}

void TestCommandLine::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("Usage: musicplayer") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("musicplayer 1.5") << QString();
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << QStringLiteral("-style <style>") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("--help-all") << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus", "a.mp3"} << 2 << QString()
                                    << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("unknown single-dash word") << QStringList{"-bogus"} << 2 << QString()
                                              << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("a Qt option without its value") << QStringList{"-style"} << 2 << QString()
                                                   << QStringLiteral("Missing value after '-style'");
}

void TestCommandLine::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess player;
    // No display at all: none of these may start a window.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(MUSICPLAYER_PATH), arguments);
    QVERIFY(player.waitForFinished(10000));
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), exitCode);
    const QString stdoutText = QString::fromLocal8Bit(player.readAllStandardOutput());
    const QString stderrText = QString::fromLocal8Bit(player.readAllStandardError());
    if (!out.isEmpty())
        QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    if (!err.isEmpty())
        QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
