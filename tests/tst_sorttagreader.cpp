// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playlistsorter.h"
#include "playback/songworker.h"
#include "playback/sorttagreader.h"
#include "playback/tagcache.h"
#include "playlist/playlistarranger.h"
#include "playlist/playlistsession.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <memory>

// The tags a sort orders by: read in a song worker, kept in the tag cache by
// name, size and time, and a sort by them done once they are known.
class TestSortTagReader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readsTagsInTheWorker();
    void keepsThemInTheCache();
    void aChangedFileIsReadAgain();
    void cacheLinesReadBack_data();
    void cacheLinesReadBack();
    void sortByTagsWaitsForThem();

private:
    QByteArray song(const char *name, const QString &title, const QString &artist, const QString &album, int disc,
                    int track);
    QString cacheFile() const { return m_dir->filePath(QStringLiteral("cache/tags")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

Q_DECLARE_METATYPE(SortTags)

void TestSortTagReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

QByteArray TestSortTagReader::song(const char *name, const QString &title, const QString &artist,
                                   const QString &album, int disc, int track)
{
    const QString path = m_dir->filePath(QLatin1String(name));
    if (!writeWav(path, 0.05))
        return {};
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    tag->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(artist.toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(album.toStdString(), TagLib::String::UTF8));
    tag->setTrack(unsigned(track));
    TagLib::PropertyMap properties = tag->properties();
    properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(std::to_string(disc) + "/3")));
    tag->setProperties(properties);
    file.save();
    return QFile::encodeName(path);
}

void TestSortTagReader::readsTagsInTheWorker()
{
    const QByteArray path = song("a.wav", QStringLiteral("Jóga"), QStringLiteral("Björk"),
                                 QStringLiteral("Homogenic"), 2, 7);
    SortTagReader reader(std::make_shared<TagCache>(cacheFile()));
    QSignalSpy done(&reader, &SortTagReader::done);
    reader.read({path, "/no/such/song.wav"});
    QVERIFY(reader.isReading());
    QVERIFY(done.wait(20000));
    QVERIFY(!reader.isReading());
    const SortTags tags = reader.tagsOf(path);
    QCOMPARE(tags.title, QStringLiteral("Jóga"));
    QCOMPARE(tags.artist, QStringLiteral("Björk"));
    QCOMPARE(tags.album, QStringLiteral("Homogenic"));
    QCOMPARE(tags.disc, 2);
    QCOMPARE(tags.track, 7);
    QCOMPARE(reader.tagsOf("/no/such/song.wav").title, QString());
}

void TestSortTagReader::keepsThemInTheCache()
{
    const QByteArray path = song("a.wav", QStringLiteral("Kept"), QString(), QString(), 1, 3);
    {
        SortTagReader reader(std::make_shared<TagCache>(cacheFile()));
        QSignalSpy done(&reader, &SortTagReader::done);
        reader.read({path});
        QVERIFY(done.wait(20000));
    }
    QVERIFY(QFile::exists(cacheFile()));
    // No worker can run now: what is found comes from the cache.
    const QString program = SongWorker::program();
    SongWorker::setProgram(m_dir->filePath(QStringLiteral("no-worker")));
    SortTagReader again(std::make_shared<TagCache>(cacheFile()));
    QSignalSpy done(&again, &SortTagReader::done);
    again.read({path});
    const bool finished = done.wait(20000);
    SongWorker::setProgram(program);
    QVERIFY(finished);
    QCOMPARE(again.tagsOf(path).title, QStringLiteral("Kept"));
    QCOMPARE(again.tagsOf(path).track, 3);
}

void TestSortTagReader::aChangedFileIsReadAgain()
{
    const QByteArray path = song("a.wav", QStringLiteral("Before"), QString(), QString(), 0, 1);
    auto cache = std::make_shared<TagCache>(cacheFile());
    SortTagReader reader(cache);
    QSignalSpy done(&reader, &SortTagReader::done);
    reader.read({path});
    QVERIFY(done.wait(20000));
    QCOMPARE(reader.tagsOf(path).title, QStringLiteral("Before"));
    QVERIFY(!song("a.wav", QStringLiteral("After, and longer"), QString(), QString(), 0, 1).isEmpty());
    reader.read({path});
    QVERIFY(done.wait(20000));
    QCOMPARE(reader.tagsOf(path).title, QStringLiteral("After, and longer"));
}

void TestSortTagReader::cacheLinesReadBack_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<SortTags>("tags");
    QTest::newRow("plain") << QByteArray("/m/a.mp3") << SortTags{"Title", "Artist", "Album", 1, 2};
    QTest::newRow("tabs, line ends and percent signs")
        << QByteArray("/m/100%\tb.mp3") << SortTags{"a\tb\nc", "50%", "", 0, 0};
    QTest::newRow("not UTF-8") << QByteArray("/m/Caf\xe9.mp3") << SortTags{"Café", "Niño", "Ærø", 12, 345};
}

void TestSortTagReader::cacheLinesReadBack()
{
    QFETCH(QByteArray, path);
    QFETCH(SortTags, tags);
    const QByteArray line = TagCache::line({path, 1234, 5678}, tags);
    QCOMPARE(line.count('\n'), 1);
    FileKey key;
    SortTags back;
    QVERIFY(TagCache::parse(line.chopped(1), key, back));
    QCOMPARE(key.path, path);
    QCOMPARE(key.size, 1234);
    QCOMPARE(key.modifiedNs, 5678);
    QCOMPARE(back.title, tags.title);
    QCOMPARE(back.artist, tags.artist);
    QCOMPARE(back.album, tags.album);
    QCOMPARE(back.disc, tags.disc);
    QCOMPARE(back.track, tags.track);
}

void TestSortTagReader::sortByTagsWaitsForThem()
{
    const QByteArray b = song("1.wav", QStringLiteral("Second"), QString(), QStringLiteral("Album"), 1, 10);
    const QByteArray a = song("2.wav", QStringLiteral("first"), QString(), QStringLiteral("Album"), 1, 2);
    const QByteArray c = song("3.wav", QStringLiteral("Third"), QString(), QStringLiteral("Album"), 2, 1);
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("songs.ini")), c + "\r\n" + b + "\r\n" + a + "\r\n"));
    PlaylistSession session(m_dir->path());
    session.reload(true);
    PlaylistArranger arranger(session);
    PlaylistSorter sorter(arranger);
    sorter.setCacheFile(cacheFile());
    QStringList shown;
    connect(&sorter, &PlaylistSorter::activity, this, [&](const QString &text) { shown << text; });
    QSignalSpy sorted(&sorter, &PlaylistSorter::sorted);
    sorter.sort(SortField::TrackNumber);
    QVERIFY(sorter.isReading());
    QCOMPARE(readBytes(session.store().filePath()), c + "\r\n" + b + "\r\n" + a + "\r\n"); // not yet
    QVERIFY(sorted.wait(20000));
    QCOMPARE(readBytes(session.store().filePath()), a + "\r\n" + b + "\r\n" + c + "\r\n");
    QCOMPARE(shown.first(), QStringLiteral("Tags 0%"));
    QCOMPARE(shown.last(), QString()); // the state again
    QCOMPARE(session.history().undoText(), QStringLiteral("Undo Sort by Track Number"));
    sorter.sort(SortField::Title);
    QVERIFY(sorted.wait(20000));
    QCOMPARE(readBytes(session.store().filePath()), a + "\r\n" + b + "\r\n" + c + "\r\n");
    QCOMPARE(sorter.knownTags(c)->title, QStringLiteral("Third"));
}

QTEST_GUILESS_MAIN(TestSortTagReader)
#include "tst_sorttagreader.moc"
