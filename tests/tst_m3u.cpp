// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/m3u.h"
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ByteList = QList<QByteArray>;

// m3u playlists: the reader, and the media component playing one as one entry.
class TestM3u : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readsSongs_data();
    void readsSongs();
    void refusesLoopsAndEmptyLists_data();
    void refusesLoopsAndEmptyLists();
    void playsEachSongThenEndsOnce();
    void skipsSongsThatFail();
    void stopsAfterFailuresInARow();
    void refusedListIsOneFailure();

private:
    QByteArray write(const QString &name, const QByteArray &content);
    QByteArray wav(const QString &name, double seconds);
    // Replaced by init() before each test function and each data row, so the files one row writes
    // are gone before the next. It is null until init() has run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestM3u::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// Creates the file, with any missing folders above it, under the temporary directory, and returns
// the full path as file-system bytes, the form readM3u() and setFileName() are given here.
// qFatal() ends the whole run: a failing QVERIFY would only return from this helper and let the
// test go on without its file.
QByteArray TestM3u::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    if (!writeBytes(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

QByteArray TestM3u::wav(const QString &name, double seconds)
{
    const QString path = m_dir->filePath(name);
    if (!writeWav(path, seconds))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

void TestM3u::readsSongs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ByteList>("songs"); // "@" stands for the list's folder
    // Five lines of text give two songs: the two # lines and the blank line between the songs add
    // nothing.
    QTest::newRow("extended, CR LF") << QByteArray("#EXTM3U\r\n#EXTINF:12,One\r\n/m/one.mp3\r\n\r\n/m/two.wav\r\n")
                                     << ByteList{"/m/one.mp3", "/m/two.wav"};
    QTest::newRow("relative to the list") << QByteArray("a.mp3\nsub/b.mp3\n") << ByteList{"@/a.mp3", "@/sub/b.mp3"};
    // %E9 decodes to the lone byte 0xE9, which is not valid UTF-8. The expected path keeps that
    // byte, so a path has to stay bytes and not pass through a UTF-8 string on its way.
    QTest::newRow("file URIs") << QByteArray("file:///m/My%20Song.mp3\nfile:///m/caf%E9.wav\n")
                               << ByteList{"/m/My Song.mp3", "/m/caf\xe9.wav"};
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF/m/a.mp3\n") << ByteList{"/m/a.mp3"};
    // readsSongs() puts inner.m3u beside the list with /m/b.mp3 in it. Its song is expected in the
    // place of its line, between a and c.
    QTest::newRow("a list in the list") << QByteArray("/m/a.mp3\ninner.m3u\n/m/c.mp3\n")
                                        << ByteList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
    QTest::newRow("stations, one that names none skipped")
        << QByteArray("#EXTM3U\n#EXTINF:-1,Radio\nhttp://radio.example:8000/live\r\nicy://b.example/x\n"
                      "http:///nohost\nHTTPS://c.example/list.m3u?x=1\nhttps://c.example/a.mp3\n/m/a.mp3\n")
        << ByteList{"http://radio.example:8000/live", "http://b.example/x", "https://c.example/a.mp3", "/m/a.mp3"};
}

void TestM3u::readsSongs()
{
    QFETCH(QByteArray, content);
    QFETCH(ByteList, songs);
    write(QStringLiteral("lists/inner.m3u"), "/m/b.mp3\n");
    const QByteArray list = write(QStringLiteral("lists/list.m3u"), content);
    // The slash itself is cut off, so "@/a.mp3" becomes the folder followed by "/a.mp3".
    const QByteArray folder = list.left(list.lastIndexOf('/'));
    const M3uEntries read = readM3u(list);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    ByteList expected;
    // Each s is a copy because replace() edits in place. Entries without "@" pass through
    // unchanged.
    for (QByteArray s : songs)
        expected << s.replace("@", folder);
    QCOMPARE(ByteList(read.songs.begin(), read.songs.end()), expected);
}

void TestM3u::refusesLoopsAndEmptyLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("why");
    QTest::newRow("lists itself") << QStringLiteral("self.m3u") << QStringLiteral("lists itself");
    QTest::newRow("a loop of two") << QStringLiteral("ping.m3u") << QStringLiteral("forms a loop");
    QTest::newRow("empty") << QStringLiteral("empty.m3u") << QStringLiteral("lists no songs");
    QTest::newRow("comments only") << QStringLiteral("comments.m3u8") << QStringLiteral("lists no songs");
    QTest::newRow("missing") << QStringLiteral("gone.m3u") << QStringLiteral("cannot be read");
    // Never fetched, nor looked for on the disk under that name.
    QTest::newRow("on the network") << QStringLiteral("http://radio.example/live.m3u")
                                    << QStringLiteral("cannot be read");
}

void TestM3u::refusesLoopsAndEmptyLists()
{
    QFETCH(QString, list);
    QFETCH(QString, why);
    write(QStringLiteral("self.m3u"), "/m/a.mp3\nself.m3u\n");
    // ping and pong name each other, so neither lists itself directly; the loop shows only once
    // the second file has been followed back to the first.
    write(QStringLiteral("ping.m3u"), "/m/a.mp3\npong.m3u\n");
    write(QStringLiteral("pong.m3u"), "/m/b.mp3\nping.m3u\n");
    write(QStringLiteral("empty.m3u"), "");
    write(QStringLiteral("comments.m3u8"), "#EXTM3U\n#EXTINF:1,x\n");
    // The network row goes in as written. Joined to the temporary folder it would be an ordinary
    // local path and the row would no longer test an address.
    const M3uEntries read =
        readM3u(list.startsWith(QLatin1String("http")) ? list.toUtf8() : QFile::encodeName(m_dir->filePath(list)));
    QVERIFY2(read.error.contains(why), qPrintable(read.error));
    // A refusal hands back nothing, not even what stood before the fault: self.m3u has /m/a.mp3
    // ahead of the line that names itself.
    QVERIFY(read.songs.empty());
}

void TestM3u::playsEachSongThenEndsOnce()
{
    const QByteArray one = wav(QStringLiteral("one.wav"), 0.7);
    const QByteArray two = wav(QStringLiteral("two.wav"), 0.7);
    // One song is listed by bare name and the other by full path, so both ways of finding a file
    // are played.
    const QByteArray list = write(QStringLiteral("both.m3u"), "#EXTM3U\none.wav\n" + two + "\n");
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    // The spies and connections are made before play(), so that nothing emitted at the start is
    // missed.
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy heard(&media, &MediaComponent::playing);
    QStringList shown;
    // The panel's text is taken at the moment of the signal, since by the end of the list it no
    // longer tells what stood there during each song.
    connect(&media.engine(), &GstEngine::stateChanged, this, [&](GstEngine::State s) {
        if (s == GstEngine::State::Playing)
            shown << panel.message();
    });
    // The list's next song follows with no gap: no new start, its sound begins.
    connect(&media.engine(), &GstEngine::nextStarted, this, [&] { shown << panel.message(); });
    media.setFileName(list);
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    // QTRY_COMPARE returns as soon as the count is 1. The extra wait gives a wrong second end, one
    // per song for instance, time to arrive before the count is compared again.
    QTest::qWait(300);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(errors.count(), 0);
    QVERIFY(heard.count() >= 1);
    QCOMPARE(media.fileName(), list); // the list is the entry
    QCOMPARE(media.engine().file(), two); // and played to its last song
    QVERIFY2(shown.join(QLatin1Char('|')).contains(QStringLiteral("two.wav (2 of 2 in both.m3u)")),
             qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(readBytes(QFile::decodeName(list)), "#EXTM3U\none.wav\n" + two + "\n"); // never rewritten
}

void TestM3u::skipsSongsThatFail()
{
    wav(QStringLiteral("good.wav"), 0.7);
    // Ten bytes repeated 50 times make a file of 500 bytes that exists but does not decode.
    // missing.wav covers the other way to fail, and good.wav comes last so that both are met
    // first.
    write(QStringLiteral("bad.mp3"), QByteArray("not audio\n").repeated(50));
    const QByteArray list = write(QStringLiteral("mixed.m3u"), "bad.mp3\nmissing.wav\ngood.wav\n");
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(list);
    media.play();
    // The single end belongs to good.wav; a failure inside the list must not be reported as an end
    // of its own.
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    QCOMPARE(errors.count(), 0); // the player goes on from the list's entry as after any song
    QVERIFY(media.engine().file().endsWith("good.wav"));
}

void TestM3u::stopsAfterFailuresInARow()
{
    for (int i = 0; i < 3; ++i)
        write(QStringLiteral("bad%1.mp3").arg(i), QByteArray("not audio\n").repeated(50));
    // The list is shorter than ten songs, so its own length of 3 sets the limit, and the third
    // failure is the one that stops it.
    const QByteArray list = write(QStringLiteral("broken.m3u"), "bad0.mp3\nbad1.mp3\nbad2.mp3\n");
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(list);
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    // Leaves time for a second error or a late end of stream to turn up, either of which would
    // make the player treat one broken list as more than one entry.
    QTest::qWait(500);
    QCOMPARE(errors.count(), 1); // one failure of the list, after min(10, 3) in it
    QCOMPARE(ends.count(), 0);
    // Each spy entry is the argument list of one emission, so first().first() is the text of the
    // first error.
    QVERIFY2(errors.first().first().toString().contains(QStringLiteral("3 songs in a row of broken.m3u")),
             qPrintable(errors.first().first().toString()));
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
}

void TestM3u::refusedListIsOneFailure()
{
    // The only line names the list itself, so the refusal comes from reading the list and no song
    // is ever tried.
    const QByteArray list = write(QStringLiteral("self.m3u"), "self.m3u\n");
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(list);
    media.play();
    QCOMPARE(errors.count(), 0); // never from inside play()
    // The error arrives once the event loop runs, so a caller of play() gets control back before
    // it has to deal with the failure.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QVERIFY(errors.first().first().toString().contains(QStringLiteral("lists itself")));
    QCOMPARE(panel.message(), errors.first().first().toString());
    QCOMPARE(ends.count(), 0);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code that finds the test slots would not be linked in.
QTEST_MAIN(TestM3u)
#include "tst_m3u.moc"
