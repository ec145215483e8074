// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Checks the choice programFolder makes: the folder of the executable when files may be kept
// there, else the data folder named by the caller, else an empty string. Both candidates go in as
// arguments, so a test sets them up itself and compares the answer. Where ownership decides,
// isUsersFolder is asked as well, to show what the choice follows from.
class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void writableExecutableFolderIsUsed();
    void otherwiseDataFolderIsCreated();
    void noUsableFolderGivesEmpty();
    void systemFoldersAreNeverUsed_data();
    void systemFoldersAreNeverUsed();
    void folderOfAnotherUserIsNotUsed();
    void installedCopyUsesDataFolder();
};

void TestProgramFolder::writableExecutableFolderIsUsed()
{
    QTemporaryDir exe;
    QTemporaryDir data;
    QCOMPARE(programFolder(exe.path(), data.filePath(QStringLiteral("app"))), QFileInfo(exe.path()).absoluteFilePath());
    // The data folder is made only when it is the one chosen; an empty one left behind here would
    // fail.
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("app"))));
}

void TestProgramFolder::otherwiseDataFolderIsCreated()
{
    QTemporaryDir data;
    // Two levels that do not exist yet, so the parent has to be created too.
    const QString wanted = data.filePath(QStringLiteral("deep/app"));
    QCOMPARE(programFolder(QStringLiteral("/nonexistent/bin"), wanted), wanted);
    QVERIFY(QFileInfo(wanted).isDir());
}

void TestProgramFolder::noUsableFolderGivesEmpty()
{
    QTemporaryDir data;
    // A plain file where a parent folder should be: no folder can be made below it, not even by
    // root, whom permission bits would not stop.
    const QString blocker = data.filePath(QStringLiteral("file"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(programFolder(QStringLiteral("/nonexistent/bin"), blocker + QStringLiteral("/app")).isEmpty());
    QVERIFY(programFolder(QStringLiteral("/nonexistent/bin"), QString()).isEmpty());
}

void TestProgramFolder::systemFoldersAreNeverUsed_data()
{
    // Root can write to them all; an installed copy must still not.
    QTest::addColumn<QString>("folder");
    for (const char *f : {"/usr/bin", "/usr/local/bin", "/usr", "/opt", "/bin", "/etc"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestProgramFolder::systemFoldersAreNeverUsed()
{
    QFETCH(QString, folder);
    if (!QFileInfo(folder).isDir())
        QSKIP("no such folder here");
    QTemporaryDir data;
    const QString wanted = data.filePath(QStringLiteral("app"));
    QVERIFY(!isUsersFolder(folder));
    QCOMPARE(programFolder(folder, wanted), wanted);
}

void TestProgramFolder::folderOfAnotherUserIsNotUsed()
{
    QTemporaryDir exe;
    QTemporaryDir data;
    // Asked before the chown as well, so that the refusal further down can come only from the
    // change of owner.
    QVERIFY(isUsersFolder(exe.path()));
    // Only root can give a folder away; the folder stays writable to root.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(exe.path()).constData(), 65534, 65534) != 0)
        QSKIP("needs root to hand a folder to another user");
    const QString wanted = data.filePath(QStringLiteral("app"));
    QVERIFY(!isUsersFolder(exe.path()));
    QCOMPARE(programFolder(exe.path(), wanted), wanted);
}

void TestProgramFolder::installedCopyUsesDataFolder()
{
    // Installed to a prefix of the user's own (~/.local): still not beside itself.
    QTemporaryDir prefix;
    QTemporaryDir data;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(isUsersFolder(bin));
    const QString wanted = data.filePath(QStringLiteral("app"));
    QCOMPARE(programFolder(bin, wanted, bin), wanted);
    // The same folder spelled another way: bin/../bin must count as bin, so a plain comparison of
    // the strings would not do.
    QCOMPARE(programFolder(bin, wanted, prefix.filePath(QStringLiteral("bin/../bin"))), wanted);
    // A build elsewhere keeps its playlist beside itself.
    QCOMPARE(programFolder(bin, wanted, QStringLiteral("/usr/local/bin")), QFileInfo(bin).absoluteFilePath());
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
