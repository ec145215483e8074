// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/foreignlist.h"
#include "playlist/pathtable.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using ByteList = QList<QByteArray>;

// .pls and .xspf lists handed in from outside: what the reader takes from
// them, and what it refuses whole, however the file was made.
class TestForeignList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void tellsListsByName_data();
    void tellsListsByName();
    void readsStations_data();
    void readsStations();
    void readsEntriesOnTheDisk_data();
    void readsEntriesOnTheDisk();
    void refusesWhatIsNoList_data();
    void refusesWhatIsNoList();
    void neverWaitsOnAPipe();
    void stopsAtWhatThePlaylistHolds();

private:
    QByteArray write(const QString &name, const QByteArray &content);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestForeignList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

QByteArray TestForeignList::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    if (!writeBytes(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

void TestForeignList::tellsListsByName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("list");
    QTest::newRow("pls") << QByteArray("/m/radio.pls") << true;
    QTest::newRow("xspf in capitals") << QByteArray("/m/RADIO.XSPF") << true;
    QTest::newRow("m3u is played as one entry") << QByteArray("/m/radio.m3u") << false;
    QTest::newRow("a song") << QByteArray("/m/pls.mp3") << false;
}

void TestForeignList::tellsListsByName()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, list);
    QCOMPARE(isForeignList(path), list);
}

void TestForeignList::readsStations_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<ByteList>("entries");
    QTest::newRow("pls") << "stations.pls"
                         << ByteList{"http://radio.example:8000/live", "icy://backup.example/live",
                                     "https://me:secret@secure.example/aac"};
    QTest::newRow("xspf: the first location of each track")
        << "stations.xspf" << ByteList{"http://radio.example:8000/live", "https://secure.example/aac?format=1&q=2"};
}

void TestForeignList::readsStations()
{
    QFETCH(QString, fixture);
    QFETCH(ByteList, entries);
    const ForeignList list = readForeignList(QFile::encodeName(QStringLiteral(FIXTURES_DIR "/lists/") + fixture));
    QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
    QCOMPARE(ByteList(list.entries.begin(), list.entries.end()), entries);
    QVERIFY(list.refused.isEmpty());
    QVERIFY(!list.cut);
}

void TestForeignList::readsEntriesOnTheDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ByteList>("entries"); // "@" stands for the list's folder
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("pls: relative, absolute, file:, in the order of their numbers")
        << "a.pls"
        << QByteArray("[Playlist]\nFile3=file:///m/My%20Song.mp3\nFile1=sub/a.mp3\n; a comment\nFile2=/m/b.wav\n")
        << ByteList{"@/sub/a.mp3", "/m/b.wav", "/m/My Song.mp3"} << QStringList{};
    QTest::newRow("pls: other schemes refused, not fetched")
        << "b.pls" << QByteArray("[playlist]\nFile1=ftp://a.example/x\nFile2=javascript:alert(1)\nFile3=/m/a.mp3\n")
        << ByteList{"/m/a.mp3"} << QStringList{"ftp://a.example/x", "javascript:alert(1)"};
    QTest::newRow("pls: a NUL in a name, a file: URI of no path")
        << "n.pls" << QByteArray("[playlist]\nFile1=a.mp3\0.txt\nFile2=file://\nFile3=/m/a.mp3\n", 57)
        << ByteList{"/m/a.mp3"} << QStringList{"a.mp3.txt", "file://"};
    QTest::newRow("pls: a file: URI of another host is no local file")
        << "c.pls" << QByteArray("[playlist]\nFile1=file://server.example/share/a.mp3\n") << ByteList{}
        << QStringList{"file://server.example/share/a.mp3"};
    QTest::newRow("xspf: relative locations from the list's folder")
        << "d.xspf"
        << QByteArray("<playlist xmlns='http://xspf.org/ns/0/'><trackList>"
                      "<track><location>sub/a%20b.mp3</location></track>"
                      "<track><location>file:///m/c.mp3</location></track>"
                      "</trackList></playlist>")
        << ByteList{"@/sub/a b.mp3", "/m/c.mp3"} << QStringList{};
}

void TestForeignList::readsEntriesOnTheDisk()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(ByteList, entries);
    QFETCH(QStringList, refused);
    const QByteArray path = write(name, content);
    const ForeignList list = readForeignList(path);
    QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
    ByteList expected;
    for (QByteArray e : entries)
        expected << e.replace('@', QFile::encodeName(m_dir->path()));
    QCOMPARE(ByteList(list.entries.begin(), list.entries.end()), expected);
    QCOMPARE(list.refused, refused);
}

void TestForeignList::refusesWhatIsNoList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "fixture:" names one of tests/fixtures/lists
    QTest::newRow("xspf with entities: none is expanded") << "entities.xspf" << QByteArray("fixture:");
    QTest::newRow("xspf cut off") << "a.xspf" << QByteArray("<playlist><trackList><track><location>http://a.example/");
    QTest::newRow("xspf not well formed")
        << "b.xspf" << QByteArray("<playlist><trackList><track><location>a</track></location></trackList></playlist>");
    QTest::newRow("xspf of another root") << "c.xspf" << QByteArray("<html><location>http://a.example/</location></html>");
    QTest::newRow("xspf with markup in a location")
        << "d.xspf" << QByteArray("<playlist><trackList><track><location>http://a<b/>.example/</location></track>"
                                  "</trackList></playlist>");
    QTest::newRow("xspf of no tracks") << "e.xspf" << QByteArray("<playlist><trackList/></playlist>");
    QTest::newRow("pls with no header") << "a.pls" << QByteArray("File1=http://a.example/\n");
    QTest::newRow("pls of binary bytes") << "b.pls" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
    QTest::newRow("pls with no entries") << "c.pls" << QByteArray("[playlist]\nNumberOfEntries=0\n");
    QTest::newRow("an empty file") << "d.pls" << QByteArray();
    QTest::newRow("larger than any list") << "huge.pls"
                                          << "[playlist]\n" + QByteArray(5 << 20, '\n') + "File1=http://a.example/\n";
    QTest::newRow("not there") << "gone.pls" << QByteArray("gone:");
    QTest::newRow("a folder") << "folder.xspf" << QByteArray("folder:");
}

void TestForeignList::refusesWhatIsNoList()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QByteArray path;
    if (content == "fixture:")
        path = QFile::encodeName(QStringLiteral(FIXTURES_DIR "/lists/") + name);
    else if (content == "gone:")
        path = QFile::encodeName(m_dir->filePath(name));
    else if (content == "folder:")
        path = QDir(m_dir->path()).mkpath(name) ? QFile::encodeName(m_dir->filePath(name)) : QByteArray();
    else
        path = write(name, content);
    const ForeignList list = readForeignList(path);
    QVERIFY(!list.error.isEmpty());
    QVERIFY2(list.error.contains(name), qPrintable(list.error));
    QVERIFY(list.entries.empty());
    QVERIFY(list.refused.isEmpty());
}

void TestForeignList::neverWaitsOnAPipe()
{
    // Nobody writes to it: a reader that opened it blocking would wait for ever.
    const QString pipe = m_dir->filePath(QStringLiteral("radio.pls"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ForeignList list = readForeignList(QFile::encodeName(pipe));
    QVERIFY(!list.error.isEmpty());
    QVERIFY(list.entries.empty());
}

void TestForeignList::stopsAtWhatThePlaylistHolds()
{
    QByteArray content("[playlist]\n");
    for (int i = 1; i <= PathTable::Capacity + 5; ++i)
        content += "File" + QByteArray::number(i) + "=http://a.example/" + QByteArray::number(i) + "\n";
    const ForeignList list = readForeignList(write(QStringLiteral("many.pls"), content));
    QVERIFY(list.error.isEmpty());
    QCOMPARE(int(list.entries.size()), PathTable::Capacity);
    QCOMPARE(list.entries.back(), "http://a.example/" + QByteArray::number(PathTable::Capacity));
    QVERIFY(list.cut);
}

QTEST_GUILESS_MAIN(TestForeignList)
#include "tst_foreignlist.moc"
