#include "app/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void writableExecutableFolderIsUsed();
    void otherwiseDataFolderIsCreated();
    void noUsableFolderGivesEmpty();
};

void TestProgramFolder::writableExecutableFolderIsUsed()
{
    QTemporaryDir exe;
    QTemporaryDir data;
    QCOMPARE(programFolder(exe.path(), data.filePath(QStringLiteral("app"))), QFileInfo(exe.path()).absoluteFilePath());
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("app"))));
}

void TestProgramFolder::otherwiseDataFolderIsCreated()
{
    QTemporaryDir data;
    const QString wanted = data.filePath(QStringLiteral("deep/app"));
    QCOMPARE(programFolder(QStringLiteral("/nonexistent/bin"), wanted), wanted);
    QVERIFY(QFileInfo(wanted).isDir());
}

void TestProgramFolder::noUsableFolderGivesEmpty()
{
    QTemporaryDir data;
    const QString blocker = data.filePath(QStringLiteral("file"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(programFolder(QStringLiteral("/nonexistent/bin"), blocker + QStringLiteral("/app")).isEmpty());
    QVERIFY(programFolder(QStringLiteral("/nonexistent/bin"), QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
