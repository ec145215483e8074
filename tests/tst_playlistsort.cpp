// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistsort.h"

#include <QHash>
#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(SortField)

// The sort keys: stable, numbers by value, case aside, Track Number by
// album, disc and track, missing tags last.
class TestPlaylistSort : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
};

namespace {

// "path|title|artist|album|disc|track"
struct Song
{
    QByteArray path;
    SortTags tags;
};

Song song(const QString &fields)
{
    const QStringList f = fields.split(QLatin1Char('|'));
    Song s{f.value(0).toUtf8(), {}};
    s.tags.title = f.value(1);
    s.tags.artist = f.value(2);
    s.tags.album = f.value(3);
    s.tags.disc = f.value(4).toInt();
    s.tags.track = f.value(5).toInt();
    return s;
}

} // namespace

void TestPlaylistSort::order_data()
{
    QTest::addColumn<SortField>("field");
    QTest::addColumn<QStringList>("songs");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("file name, numbers by value")
        << SortField::FileName << QStringList{"/m/t10.wav", "/m/t2.wav", "/m/t1.wav"} << QList<int>{2, 1, 0};
    QTest::newRow("file name, case aside")
        << SortField::FileName << QStringList{"/m/b.mp3", "/m/A.mp3", "/m/a.mp3"} << QList<int>{1, 2, 0};
    QTest::newRow("file name is the title after the folders")
        << SortField::FileName << QStringList{"/z/a.mp3", "/a/b.mp3"} << QList<int>{0, 1};
    QTest::newRow("path") << SortField::Path << QStringList{"/z/a.mp3", "/a/b.mp3", "/a/Track 10.mp3", "/a/Track 2.mp3"}
                          << QList<int>{1, 3, 2, 0};
    QTest::newRow("title, stable for equal titles")
        << SortField::Title << QStringList{"/1.mp3|Same", "/2.mp3|Other", "/3.mp3|same", "/4.mp3|Same"}
        << QList<int>{1, 0, 2, 3};
    QTest::newRow("title unknown is the file name")
        << SortField::Title << QStringList{"/m/zz.mp3|", "/m/x.mp3|Middle", "/m/aa.mp3|"} << QList<int>{2, 1, 0};
    QTest::newRow("title, Track 2 before Track 10")
        << SortField::Title << QStringList{"/a|Track 10", "/b|Track 2", "/c|Track 1"} << QList<int>{2, 1, 0};
    QTest::newRow("artist, none last")
        << SortField::Artist << QStringList{"/a||", "/b||Zappa", "/c||ABBA", "/d||"} << QList<int>{2, 1, 0, 3};
    QTest::newRow("album") << SortField::Album << QStringList{"/a|||Zoo", "/b|||Abbey Road", "/c|||"}
                           << QList<int>{1, 0, 2};
    QTest::newRow("track number: album, disc, track")
        << SortField::TrackNumber
        << QStringList{"/a|||B|1|2", "/b|||A|2|1", "/c|||A|1|10", "/d|||A|1|2", "/e|||B|1|1", "/f|||||3"}
        << QList<int>{3, 2, 1, 4, 0, 5};
    QTest::newRow("track number without album or disc")
        << SortField::TrackNumber << QStringList{"/a|||||3", "/b|||||1", "/c|||||2"} << QList<int>{1, 2, 0};
}

void TestPlaylistSort::order()
{
    QFETCH(SortField, field);
    QFETCH(QStringList, songs);
    QFETCH(QList<int>, order);
    std::vector<QByteArray> paths;
    QHash<QByteArray, SortTags> tags;
    for (const QString &line : songs) {
        const Song s = song(line);
        paths.push_back(s.path);
        tags.insert(s.path, s.tags);
    }
    const std::vector<int> sorted =
        sortedOrder(field, paths, [&](const QByteArray &path) { return tags.value(path); }, QLocale(QLocale::English));
    QCOMPARE(QList<int>(sorted.begin(), sorted.end()), order);
}

QTEST_GUILESS_MAIN(TestPlaylistSort)
#include "tst_playlistsort.moc"
