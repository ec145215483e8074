// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeopendialog.h"
#include "playlist/opendialog.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"
#include "playlist/streamurl.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

// Open, Delete, Clear List and the folder add, on a real playlist session.
class TestPlaylistEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void filterString();
    void openWithoutPlaylist();
    void openAppendsRepeatedPath();
    void openCancelled();
    void openRefusesLineBreak();
    void openKeepsTheNamesBytes();
    void failedOpenIsReportedAndPlaysNothing();
    void deleteSelection_data();
    void deleteSelection();
    void deleteWithNothingSelected();
    void deleteOnlyEntry();
    void clearPlaylist();
    void failedWriteIsReported();
    void addFolder();
    void addFolderFailureIsReported();
    void addFolderTellsWhatItSkipped();
    void addPaths_data();
    void addPaths();
    void longNamesAreCutInTheMessage();
    void stationsAreKeptAsTheirUrls();
    void openLocation_data();
    void openLocation();

private:
    void make(const QByteArray &songsIni, bool create = true);
    QStringList listLines() const { return ::listLines(m_session->playlist().rows()); }
    QString playlist() const { return m_session->store().filePath(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlaylistSession> m_session;
    QList<bool> m_reloads; // of each reload after make(): whether the list was emptied first
    bool m_emptied = false;
    std::unique_ptr<PlaylistEditor> m_editor;
    QString m_answer;
    QString m_filterSeen;
    QList<QByteArray> m_opened; // songOpened(), in order
};

void TestPlaylistEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = std::make_unique<PlaylistSession>(m_dir->path());
    m_reloads.clear();
    m_answer.clear();
    m_filterSeen.clear();
    m_opened.clear();
}

void TestPlaylistEditor::make(const QByteArray &songsIni, bool create)
{
    if (create)
        QVERIFY(writeBytes(playlist(), songsIni));
    m_session->reload(false);
    connect(m_session->model(), &QAbstractItemModel::modelReset, this, [this] { m_emptied = true; });
    connect(m_session.get(), &PlaylistSession::loaded, this, [this] {
        m_reloads << m_emptied;
        m_emptied = false;
    });
    m_editor = std::make_unique<PlaylistEditor>(*m_session);
    m_editor->setDialog(std::make_unique<FakeOpenDialog>(&m_answer, &m_filterSeen));
    connect(m_editor.get(), &PlaylistEditor::songOpened, this, [this](const QByteArray &p) { m_opened << p; });
}

void TestPlaylistEditor::filterString()
{
    QCOMPARE(OpenFilter.size(), 127);
    const QStringList filters = qtFilters(OpenFilter);
    QCOMPARE(filters, (QStringList{"All Supported Types  (*.wav *.mp1 *.mp2 *.mp3 *.voc *.cda *.wma *.mid *.m3u)",
                                   "Wave Files  (*.wav)", "SND Files (*.snd)", "MPEG Audio  (*.mp3)"}));
    QCOMPARE(filters.filter(QStringLiteral("*.snd")).size(), 1);
    make(QByteArray(), false);
    m_editor->open();
    QCOMPARE(m_filterSeen, OpenFilter);
}

void TestPlaylistEditor::openWithoutPlaylist()
{
    make(QByteArray(), false);
    m_answer = QStringLiteral("/music/Song One.mp3");
    m_editor->open();
    QCOMPARE(readBytes(playlist()), QByteArray("/music/Song One.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   Song One.mp3"});
    QCOMPARE(m_reloads, QList<bool>{true});
    QCOMPARE(m_session->selectedRow(), -1);
    QCOMPARE(m_opened, QList<QByteArray>{"/music/Song One.mp3"});
}

void TestPlaylistEditor::openAppendsRepeatedPath()
{
    make("/m/a.mp3\r\n/m/b.mp3\r\n");
    m_session->selectRow(0);
    m_answer = QStringLiteral("/m/a.mp3");
    m_editor->open();
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.mp3", "3:   a.mp3"}));
    QCOMPARE(m_session->songs().at(2), QByteArray("/m/a.mp3"));
    QCOMPARE(m_session->selectedRow(), -1);
}

void TestPlaylistEditor::openCancelled()
{
    make("/m/a.mp3\r\n");
    m_session->selectRow(0);
    m_editor->open();
    QCOMPARE(m_opened, QList<QByteArray>{QByteArray()}); // the component is told of no song
    QCOMPARE(readBytes(playlist()), QByteArray("/m/a.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   a.mp3"});
    QVERIFY(m_reloads.isEmpty());
    QCOMPARE(m_session->selectedRow(), 0);
}

void TestPlaylistEditor::openRefusesLineBreak()
{
    make("/m/a.mp3\r\n");
    QSignalSpy messages(m_editor.get(), &PlaylistEditor::message);
    m_answer = QStringLiteral("/m/two\nlines.mp3");
    m_editor->open();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/a.mp3\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   a.mp3"});
    QVERIFY(m_opened.isEmpty());
}

void TestPlaylistEditor::openKeepsTheNamesBytes()
{
    const UndecodableSong undecodable(m_dir->path());
    QVERIFY(undecodable.made);
    const QByteArray &song = undecodable.song;
    const QString shown = QFile::decodeName(song);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    make(QByteArray(), false);
    m_answer = shown;
    m_editor->open();
    QCOMPARE(readBytes(playlist()), song + "\r\n");
    QCOMPARE(m_session->songs().at(0), song);
    QCOMPARE(m_opened, QList<QByteArray>{song});
}

void TestPlaylistEditor::failedOpenIsReportedAndPlaysNothing()
{
    make("/m/A\r\n");
    QSignalSpy messages(m_editor.get(), &PlaylistEditor::message);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    m_answer = QStringLiteral("/m/New.mp3");
    m_editor->open();
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("The song was not added to the playlist.")));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
    // A station the same way.
    messages.clear();
    QVERIFY(m_editor->openLocation(QStringLiteral("http://radio.example/live")).ok());
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("The station was not added to the playlist.")));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
}

void TestPlaylistEditor::deleteSelection_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("selected");
    QTest::newRow("N=1 only") << 1 << 0 << -1;
    QTest::newRow("N=2 first") << 2 << 0 << 0;
    QTest::newRow("N=2 last") << 2 << 1 << 0;
    QTest::newRow("N=5 first") << 5 << 0 << 1;
    QTest::newRow("N=5 middle") << 5 << 2 << 3;
    QTest::newRow("N=5 next-to-last") << 5 << 3 << 3;
    QTest::newRow("N=5 last") << 5 << 4 << 3;
}

void TestPlaylistEditor::deleteSelection()
{
    QFETCH(int, n);
    QFETCH(int, d);
    QFETCH(int, selected);
    QByteArray file;
    QByteArray expected;
    for (int i = 0; i < n; ++i) {
        const QByteArray line = "/m/" + QByteArray(1, char('A' + i)) + ".mp3\r\n";
        file += line;
        if (i != d)
            expected += line;
    }
    make(file);
    m_session->selectRow(d);
    m_editor->deleteSelected();
    QCOMPARE(readBytes(playlist()), expected);
    QCOMPARE(m_reloads, QList<bool>{true});
    QCOMPARE(m_session->entryCount(), n - 1);
    QCOMPARE(m_session->selectedRow(), selected);
    if (selected >= 0) {
        // The entry selected afterwards, by its old position.
        const int old = selected >= d ? selected + 1 : selected;
        QCOMPARE(m_session->songs().at(selected), "/m/" + QByteArray(1, char('A' + old)) + ".mp3");
    }
}

void TestPlaylistEditor::deleteWithNothingSelected()
{
    make("/m/A\r\n/m/B\r\n");
    QVERIFY(writeBytes(m_session->store().tempFilePath(), "stale"));
    m_editor->deleteSelected();
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    QCOMPARE(readBytes(m_session->store().tempFilePath()), QByteArray("stale")); // not even touched
    QVERIFY(m_reloads.isEmpty());
    make(QByteArray());
    m_editor->deleteSelected();
    QCOMPARE(readBytes(playlist()), QByteArray());
}

void TestPlaylistEditor::deleteOnlyEntry()
{
    make("/m/only.mp3");
    m_session->selectRow(0);
    m_editor->deleteSelected();
    QVERIFY(QFile::exists(playlist()));
    QCOMPARE(readBytes(playlist()), QByteArray());
    QCOMPARE(m_session->entryCount(), 0);
    QCOMPARE(m_session->selectedRow(), -1);
}

void TestPlaylistEditor::clearPlaylist()
{
    make("/m/A\r\n/m/B\r\n");
    m_session->selectRow(1);
    m_editor->clearPlaylist();
    QVERIFY(!QFile::exists(playlist()));
    QCOMPARE(m_session->entryCount(), 0);
    QCOMPARE(m_reloads, QList<bool>{true});
    m_editor->clearPlaylist(); // nothing left to remove is fine
    QVERIFY(!QFile::exists(playlist()));
}

void TestPlaylistEditor::failedWriteIsReported()
{
    make("/m/A\r\n/m/B\r\n");
    QSignalSpy messages(m_editor.get(), &PlaylistEditor::message);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("songstemp.ini")));
    m_session->selectRow(0);
    m_editor->deleteSelected();
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("The entry was not deleted.")));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    m_answer = QStringLiteral("/m/C");
    m_editor->open();
    QCOMPARE(messages.count(), 2);
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n/m/B\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   B"}));
    QVERIFY(m_opened.isEmpty());
}

void TestPlaylistEditor::addFolder()
{
    const QString songs = m_dir->filePath(QStringLiteral("songs"));
    QVERIFY(QDir().mkpath(songs));
    for (const char *name : {"b.wav", "a.mp3", "c.mp2"})
        QVERIFY(writeBytes(songs + QLatin1Char('/') + QLatin1String(name), "x"));
    const QByteArray base = QFile::encodeName(songs) + '/';

    // No playlist yet: MP3 and WAV only, and the (empty) list is not emptied first.
    make(QByteArray(), false);
    m_editor->addFolder(QFile::encodeName(songs));
    QCOMPARE(m_editor->lastFolder(), QFile::encodeName(songs));
    QCOMPARE(readBytes(playlist()), base + "a.mp3\r\n" + base + "b.wav\r\n");
    QCOMPARE(m_reloads, QList<bool>{false});
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.wav"}));
    // Now it exists: every song type, and the list is read afresh.
    m_editor->addFolder(QFile::encodeName(songs));
    QCOMPARE(m_reloads, (QList<bool>{false, true}));
    QCOMPARE(listLines(), (QStringList{"1:   a.mp3", "2:   b.wav", "3:   a.mp3", "4:   b.wav", "5:   c.mp2"}));
    // No folder chosen: nothing added, the list read afresh.
    m_editor->addFolder(QByteArray());
    QCOMPARE(m_reloads, (QList<bool>{false, true, true}));
    QCOMPARE(m_session->entryCount(), 5);
    QVERIFY(m_editor->lastFolder().isEmpty());
}

void TestPlaylistEditor::addFolderFailureIsReported()
{
    make("/m/A\r\n");
    QSignalSpy messages(m_editor.get(), &PlaylistEditor::message);
    m_editor->addFolder(QFile::encodeName(m_dir->filePath(QStringLiteral("gone"))));
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("gone")));
    QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
    QCOMPARE(listLines(), QStringList{"1:   A"});
}

void TestPlaylistEditor::addFolderTellsWhatItSkipped()
{
    const QString songs = m_dir->filePath(QStringLiteral("songs"));
    QVERIFY(QDir().mkpath(songs));
    for (const char *name : {"a.mp3", "two\nlines.mp3", "three\rparts.wav", "notes\n.txt"})
        QVERIFY(writeBytes(songs + QLatin1Char('/') + QString::fromLatin1(name), "x"));
    make("/m/A\r\n");
    QSignalSpy messages(m_editor.get(), &PlaylistEditor::message);
    m_editor->addFolder(QFile::encodeName(songs));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   a.mp3"}));
    QCOMPARE(messages.count(), 1);
    const QString text = messages.first().first().toString();
    QVERIFY2(text.startsWith(QStringLiteral("2 song files")), qPrintable(text)); // not the .txt
    QVERIFY(text.contains(QStringLiteral("line break")));
}

void TestPlaylistEditor::addPaths_data()
{
    // Names under the test's folder; "songs" holds a.mp3, b.wav and c.mp2,
    // "pipe" is a FIFO.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("firstRow"); // of the first entry added; -1: none
    QTest::addColumn<int>("messages");
    QTest::newRow("files, in order") << QStringList{"x.mp3", "y.wav"}
                                     << QStringList{"1:   A", "2:   x.mp3", "3:   y.wav"} << 1 << 0;
    QTest::newRow("a folder, as its Ok does, at its place")
        << QStringList{"y.wav", "songs", "x.mp3"}
        << QStringList{"1:   A", "2:   y.wav", "3:   a.mp3", "4:   b.wav", "5:   c.mp2", "6:   x.mp3"} << 1 << 0;
    QTest::newRow("a folder first") << QStringList{"songs"}
                                    << QStringList{"1:   A", "2:   a.mp3", "3:   b.wav", "4:   c.mp2"} << 1 << 0;
    QTest::newRow("a missing file is told, the rest added")
        << QStringList{"gone.mp3", "y.wav"} << QStringList{"1:   A", "2:   y.wav"} << 1 << 1;
    QTest::newRow("a name with a line break is refused")
        << QStringList{"two\nlines.mp3", "x.mp3"} << QStringList{"1:   A", "2:   x.mp3"} << 1 << 1;
    QTest::newRow("a pipe is no song") << QStringList{"pipe", "x.mp3"} << QStringList{"1:   A", "2:   x.mp3"} << 1 << 1;
    QTest::newRow("nothing added") << QStringList{"gone.mp3", "pipe"} << QStringList{"1:   A"} << -1 << 2;
    QTest::newRow("a station, in its place")
        << QStringList{"icy://me:secret@radio.example:8000/live", "x.mp3"}
        << QStringList{"1:   A", "2:   radio.example/live", "3:   x.mp3"} << 1 << 0;
    QTest::newRow("a URL that names no station is told")
        << QStringList{"http:///live", "x.mp3"} << QStringList{"1:   A", "2:   x.mp3"} << 1 << 1;
    // list.pls: x.mp3 (relative), y.wav (file:), a station, and five that
    // are no songs: /dev/zero, gone.mp3, the folder songs, inner.pls, ftp:.
    QTest::newRow("a .pls spreads out in its place")
        << QStringList{"y.wav", "list.pls", "x.mp3"}
        << QStringList{"1:   A", "2:   y.wav", "3:   x.mp3", "4:   y.wav", "5:   radio.example/live", "6:   x.mp3"} << 1
        << 5;
    QTest::newRow("an .xspf spreads out") << QStringList{"list.xspf"}
                                          << QStringList{"1:   A", "2:   x.mp3", "3:   radio.example/jazz"} << 1 << 0;
    QTest::newRow("a .pls that is no list is told") << QStringList{"bad.pls", "x.mp3"}
                                                    << QStringList{"1:   A", "2:   x.mp3"} << 1 << 1;
}

void TestPlaylistEditor::addPaths()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, lines);
    QFETCH(int, firstRow);
    QFETCH(int, messages);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("songs")));
    for (const char *name : {"x.mp3", "y.wav", "two\nlines.mp3", "songs/a.mp3", "songs/b.wav", "songs/c.mp2"})
        QVERIFY(writeBytes(m_dir->filePath(QString::fromLatin1(name)), "x"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("list.pls")),
                       "[playlist]\nFile1=x.mp3\nFile2=file://" + folder + "/y.wav\nFile3=icy://radio.example/live\n"
                       "File4=/dev/zero\nFile5=gone.mp3\nFile6=songs\nFile7=inner.pls\nFile8=ftp://a.example/x\n"));
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("inner.pls")), "[playlist]\nFile1=x.mp3\n"));
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("list.xspf")),
                       "<playlist xmlns='http://xspf.org/ns/0/'><trackList><track><location>x.mp3</location></track>"
                       "<track><location>http://radio.example/jazz</location></track></trackList></playlist>"));
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("bad.pls")), "File1=x.mp3\n"));
    make("/m/A\r\n");
    QSignalSpy told(m_editor.get(), &PlaylistEditor::message);
    std::vector<QByteArray> paths;
    for (const QString &name : names)
        paths.push_back(name.contains(QLatin1Char(':')) ? name.toUtf8() : QFile::encodeName(m_dir->filePath(name)));
    QCOMPARE(m_editor->addPaths(paths), firstRow);
    QCOMPARE(listLines(), lines);
    QCOMPARE(m_reloads, QList<bool>{true});
    QCOMPARE(told.count(), messages ? 1 : 0);
    if (messages)
        QCOMPARE(told.first().first().toString().count(QLatin1Char('\n')) + 1, messages);
    QVERIFY(m_opened.isEmpty()); // adding plays nothing
}

void TestPlaylistEditor::longNamesAreCutInTheMessage()
{
    make("/m/A\r\n");
    QSignalSpy told(m_editor.get(), &PlaylistEditor::message);
    const QByteArray huge = "/" + QByteArray(100000, 'a') + ".mp3";
    // One part longer than a name can be.
    const QByteArray deep = QFile::encodeName(m_dir->path()) + "/" + QByteArray(300, 'c') + ".mp3";
    QCOMPARE(m_editor->addPaths({huge, deep}), -1);
    QCOMPARE(told.count(), 1);
    const QString text = told.first().first().toString();
    QVERIFY2(text.size() < 400, qPrintable(text.left(500)));
    QCOMPARE(text.count(QChar(0x2026)), 2);
    QCOMPARE(text.count(QStringLiteral("too long")), 2);
}

void TestPlaylistEditor::stationsAreKeptAsTheirUrls()
{
    make("/m/A\r\n");
    QSignalSpy told(m_editor.get(), &PlaylistEditor::message);
    QCOMPARE(m_editor->addPaths({"ICYX://me:secret@Radio.Example:8000/live", "https://radio.example/b"}), 1);
    // The password stays in the file, for the station; the list never shows it.
    QCOMPARE(readBytes(playlist()),
             QByteArray("/m/A\r\nhttp://me:secret@radio.example:8000/live\r\nhttps://radio.example/b\r\n"));
    QCOMPARE(listLines(), (QStringList{"1:   A", "2:   radio.example/live", "3:   radio.example/b"}));
    QCOMPARE(told.count(), 0);
    // A refusal names the URL without them.
    QCOMPARE(m_editor->addPaths({"http://me:secret@radio.example/a b"}), -1);
    QCOMPARE(told.count(), 1);
    const QString text = told.first().first().toString();
    QVERIFY2(!text.contains(QStringLiteral("secret")) && !text.contains(QStringLiteral("me:")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("radio.example")), qPrintable(text));
}

void TestPlaylistEditor::openLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("added"); // empty: refused
    QTest::newRow("a station") << "http://radio.example/live" << QByteArray("http://radio.example/live");
    QTest::newRow("icy, pasted with a line end") << "icy://radio.example:8000/\n"
                                                  << QByteArray("http://radio.example:8000/");
    QTest::newRow("no station") << "radio.example" << QByteArray();
    QTest::newRow("nothing typed") << "" << QByteArray();
}

void TestPlaylistEditor::openLocation()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, added);
    make("/m/A\r\n");
    QSignalSpy told(m_editor.get(), &PlaylistEditor::message);
    m_session->selectRow(0);
    const StreamUrl stream = m_editor->openLocation(text);
    QCOMPARE(stream.path, added);
    QCOMPARE(told.count(), 0); // a refusal is the caller's to tell
    if (added.isEmpty()) {
        QVERIFY(!stream.error.isEmpty());
        QCOMPARE(readBytes(playlist()), QByteArray("/m/A\r\n"));
        QVERIFY(m_reloads.isEmpty());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_session->selectedRow(), 0);
        return;
    }
    // As Open: the last entry, the list reloaded with nothing selected, and played.
    QCOMPARE(readBytes(playlist()), "/m/A\r\n" + added + "\r\n");
    QCOMPARE(m_reloads, QList<bool>{true});
    QCOMPARE(m_session->selectedRow(), -1);
    QCOMPARE(m_opened, QList<QByteArray>{added});
}

QTEST_GUILESS_MAIN(TestPlaylistEditor)
#include "tst_playlisteditor.moc"
