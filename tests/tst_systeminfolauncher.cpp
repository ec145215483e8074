// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/systeminfolauncher.h"
#include "about/registrystandin.h"
#include "fakeregistry.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Launcher = SystemInfoLauncher;

class TestSystemInfoLauncher : public QObject
{
    Q_OBJECT
private slots:
    void readRegistryValue_data();
    void readRegistryValue();
    void noDataRaisesAfterClosing();
    void missingKeyOrValue_data();
    void missingKeyOrValue();
    void startSystemInfo_data();
    void startSystemInfo();
    void pressingTwiceStartsTwice();
    void standInFindsProgramOnPath();
    void realStartKeepsBlanks();
};

namespace {

// Takes the place of the launcher's three outside calls and keeps what each was given. The
// callbacks hold a pointer to this object, so it must stay where it is for as long as the launcher
// is asked to start anything.
struct Recorder
{
    QStringList started;
    QStringList messages;
    QStringList tested;
    bool startWorks = true;
    QSet<QString> files;

    void attach(Launcher &l)
    {
        // A try is recorded before it is judged, so failed starts show in started too. An empty
        // path or one beginning with "&h", the form a number takes, never starts.
        l.startProgram = [this](const QString &p) {
            started << p;
            return startWorks && !p.isEmpty() && !p.startsWith(QLatin1String("&h"));
        };
        l.showMessage = [this](const QString &m) { messages << m; };
        l.fileExists = [this](const QString &p) {
            tested << p;
            return files.contains(p);
        };
    }
};

} // namespace

void TestSystemInfoLauncher::readRegistryValue_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("value");
    // Eight characters and the closing zero make 9; the length is passed because the bytes would
    // otherwise end at the zero.
    QTest::newRow("text with its zero") << Registry::TypeText << QByteArray("C:\\x.exe\0", 9) << "C:\\x.exe";
    QTest::newRow("text without zero") << Registry::TypeText << QByteArray("C:\\x.exe") << "C:\\x.exe";
    QTest::newRow("two zeros lose one") << Registry::TypeText << QByteArray("ab\0\0", 4) << QString::fromLatin1("ab\0", 3);
    // 1024 bytes just fill the buffer and are all kept; one more fails, see missingKeyOrValue.
    QTest::newRow("exactly 1024 bytes") << Registry::TypeText << QByteArray(1024, 'p') << QString(1024, QLatin1Char('p'));
    QTest::newRow("1024 with the zero") << Registry::TypeText << QByteArray(1023, 'p') + '\0'
                                        << QString(1023, QLatin1Char('p'));
    // The last byte is a zero and is dropped as it is for text. That leaves 00 01 00, written from
    // the last byte to the first: six digits, not eight.
    QTest::newRow("number 256") << Registry::TypeNumber << QByteArray("\x00\x01\x00\x00", 4) << "&h000100";
    QTest::newRow("number low byte first") << Registry::TypeNumber << QByteArray("\x78\x56\x34\x12", 4)
                                           << "&h12345678";
    // A type that is neither text nor number still counts as read, but the caller's string is not
    // touched.
    QTest::newRow("other type keeps what came in") << std::uint32_t(2) << QByteArray("%SystemRoot%\0", 13)
                                                   << "passed in";
}

void TestSystemInfoLauncher::readRegistryValue()
{
    QFETCH(std::uint32_t, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, value);
    FakeRegistry reg;
    reg.put("K", "V", type, data);
    Launcher launcher(reg);
    // Filled beforehand, so that a value left alone can be told from one set to empty.
    QString got = QStringLiteral("passed in");
    QVERIFY(launcher.readRegistryValue(Registry::LocalMachine, "K", "V", got));
    QCOMPARE(got, value);
    QCOMPARE(reg.open, 0);
    QCOMPARE(reg.lastAccess, 0x2003Fu);
    QCOMPARE(reg.lastOptions, 0u);
    // The whole buffer is offered whatever the length of the value.
    QCOMPARE(reg.bufferSizeSeen, 1024u);
}

// A value that exists but holds no bytes raises an error rather than returning false, and the key
// has to be closed by the time the error gets out.
void TestSystemInfoLauncher::noDataRaisesAfterClosing()
{
    FakeRegistry reg;
    reg.put("K", "V", Registry::TypeText, QByteArray());
    Launcher launcher(reg);
    QString got;
    QVERIFY_THROWS_EXCEPTION(RegistryError, launcher.readRegistryValue(Registry::LocalMachine, "K", "V", got));
    QCOMPARE(reg.open, 0);
}

void TestSystemInfoLauncher::missingKeyOrValue_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("missing key") << QByteArray("Nope") << QByteArray("V");
    QTest::newRow("missing value") << QByteArray("K") << QByteArray("Nope");
    // One byte more than the buffer holds, which is treated like a missing value.
    QTest::newRow("1025 bytes") << QByteArray("K") << QByteArray("Long");
}

void TestSystemInfoLauncher::missingKeyOrValue()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, name);
    FakeRegistry reg;
    reg.put("K", "V", Registry::TypeText, "x");
    reg.put("K", "Long", Registry::TypeText, QByteArray(1025, 'p'));
    Launcher launcher(reg);
    // A failed read empties the string, unlike a read of another type, which leaves it as it was.
    QString got = QStringLiteral("stale");
    QVERIFY(!launcher.readRegistryValue(Registry::LocalMachine, key, name, got));
    QVERIFY(got.isEmpty());
    QCOMPARE(reg.open, 0);
}

void TestSystemInfoLauncher::startSystemInfo_data()
{
    QTest::addColumn<QList<QByteArray>>("setup"); // key|value|type|data, or key| for an empty key
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("secondTried");
    // Rows add the type and the data to these prefixes: 1 is text, 4 a number, and 2 neither of
    // them.
    const QByteArray p1 = Launcher::PathKeyName + "|PATH|";
    const QByteArray p2 = Launcher::FolderKeyName + "|MSINFO|";
    QTest::newRow("path with blanks") << QList<QByteArray>{p1 + "1|/opt/sys info/hardinfo"} << QStringList{} << true
                                      << QStringList{"/opt/sys info/hardinfo"} << false << false;
    QTest::newRow("only the folder, program there")
        << QList<QByteArray>{p2 + "1|/opt/msinfo"} << QStringList{"/opt/msinfo/MSINFO32.EXE"} << true
        << QStringList{"/opt/msinfo/MSINFO32.EXE"} << false << true;
    // The file name is added to the folder and looked for first; when it is not there, nothing is
    // started and the message appears.
    QTest::newRow("folder without the program") << QList<QByteArray>{p2 + "1|/opt/msinfo"} << QStringList{} << true
                                                << QStringList{} << true << true;
    // The first read succeeds without setting a path, so an empty one is started and fails. Having
    // read the first value, the launcher does not go on to the folder.
    QTest::newRow("path of another type") << QList<QByteArray>{p1 + "2|/opt/x", p2 + "1|/opt/msinfo"}
                                          << QStringList{"/opt/msinfo/MSINFO32.EXE"} << true << QStringList{""}
                                          << true << false;
    // Each letter A is the byte 0x41, so the path becomes "&h41414141".
    QTest::newRow("path is a number") << QList<QByteArray>{p1 + "4|AAAA"} << QStringList{} << true
                                      << QStringList{"&h41414141"} << true << false;
    // The error raised for empty data ends in the message, and the folder is not tried even though
    // its program exists.
    QTest::newRow("path with no data") << QList<QByteArray>{p1 + "1|", p2 + "1|/opt/msinfo"}
                                       << QStringList{"/opt/msinfo/MSINFO32.EXE"} << true << QStringList{} << true
                                       << false;
    // A path that was found but fails to start does not lead to the folder either.
    QTest::newRow("path not startable") << QList<QByteArray>{p1 + "1|/opt/broken", p2 + "1|/opt/msinfo"}
                                        << QStringList{"/opt/msinfo/MSINFO32.EXE"} << false
                                        << QStringList{"/opt/broken"} << true << false;
    QTest::newRow("folder key without value") << QList<QByteArray>{Launcher::FolderKeyName + "|"} << QStringList{}
                                              << true << QStringList{} << true << true;
    QTest::newRow("nothing at all") << QList<QByteArray>{} << QStringList{} << true << QStringList{} << true << true;
}

void TestSystemInfoLauncher::startSystemInfo()
{
    QFETCH(QList<QByteArray>, setup);
    QFETCH(QStringList, files);
    QFETCH(bool, startWorks);
    QFETCH(QStringList, started);
    QFETCH(bool, message);
    QFETCH(bool, secondTried);
    FakeRegistry reg;
    for (const QByteArray &row : setup) {
        const QList<QByteArray> f = row.split('|');
        // "key|" splits into two parts and makes a key without values. "key|PATH|1|" splits into
        // four with the last one empty, and so makes a value without data.
        if (f.size() < 4 || f[1].isEmpty())
            reg.putKey(f[0]);
        else
            reg.put(f[0], f[1], f[2].toUInt(), f[3]);
    }
    Launcher launcher(reg);
    Recorder rec;
    rec.files = QSet<QString>(files.begin(), files.end());
    rec.startWorks = startWorks;
    rec.attach(launcher);
    launcher.startSystemInfo();
    QCOMPARE(rec.started, started);
    QCOMPARE(rec.messages, message ? QStringList{"System Information Is Unavailable At This Time"} : QStringList{});
    // Whether the second key was opened shows how far the search went, which the started programs
    // alone do not tell.
    QCOMPARE(reg.openedPaths.contains(Launcher::FolderKeyName), secondTried);
    QCOMPARE(reg.openedPaths.value(0), Launcher::PathKeyName);
    QCOMPARE(reg.open, 0);
}

void TestSystemInfoLauncher::pressingTwiceStartsTwice()
{
    FakeRegistry reg;
    reg.put(Launcher::PathKeyName, "PATH", Registry::TypeText, QByteArray("/usr/bin/hardinfo\0", 18));
    Launcher launcher(reg);
    Recorder rec;
    rec.attach(launcher);
    launcher.startSystemInfo();
    launcher.startSystemInfo();
    QCOMPARE(rec.started, (QStringList{"/usr/bin/hardinfo", "/usr/bin/hardinfo"}));
    // One key opened for each press: the registry is read anew, and the first key is enough.
    QCOMPARE(reg.opens, 2);
}

void TestSystemInfoLauncher::standInFindsProgramOnPath()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("a bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString tool = bin + QStringLiteral("/kinfocenter");
    QVERIFY(writeBytes(tool, "#!/bin/sh\n"));
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // With only this folder on the PATH, a program installed on the machine cannot be found in its
    // place.
    qputenv("PATH", QFile::encodeName(bin));
    RegistryStandIn reg;
    Launcher launcher(reg);
    QString path;
    QVERIFY(launcher.readRegistryValue(Registry::LocalMachine, Launcher::PathKeyName, Launcher::PathValueName, path));
    QCOMPARE(path, tool);
    QVERIFY(!launcher.readRegistryValue(Registry::LocalMachine, Launcher::FolderKeyName, Launcher::FolderValueName, path));
    // This folder was never made. The same registry object now finds nothing, so it looks at the
    // PATH on each read and not once when built.
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("empty"))));
    QVERIFY(!launcher.readRegistryValue(Registry::LocalMachine, Launcher::PathKeyName, Launcher::PathValueName, path));
    qputenv("PATH", oldPath);
}

void TestSystemInfoLauncher::realStartKeepsBlanks()
{
    // The real start: a program whose path holds a blank runs as one program.
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("sys info"));
    QVERIFY(QDir().mkpath(bin));
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString tool = bin + QStringLiteral("/hardinfo");
    QVERIFY(writeBytes(tool, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n"));
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FakeRegistry reg;
    reg.put(Launcher::PathKeyName, "PATH", Registry::TypeText, QFile::encodeName(tool) + '\0');
    // Only the message is replaced, so the program is started for real.
    Launcher launcher(reg);
    QStringList messages;
    launcher.showMessage = [&](const QString &m) { messages << m; };
    launcher.startSystemInfo();
    QVERIFY(messages.isEmpty());
    // The script runs as a process of its own and may touch its marker after startSystemInfo has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 5000);

    // The same value now names a file that does not exist, and the real start must report that as
    // a failure.
    reg.put(Launcher::PathKeyName, "PATH", Registry::TypeText, QFile::encodeName(bin + "/missing") + '\0');
    launcher.startSystemInfo();
    QCOMPARE(messages, QStringList{"System Information Is Unavailable At This Time"});
}

QTEST_GUILESS_MAIN(TestSystemInfoLauncher)
#include "tst_systeminfolauncher.moc"
