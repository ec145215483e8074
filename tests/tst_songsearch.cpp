// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/songsearch.h"

#include <QTest>

#include <vector>

// Jump to Song's matching: words in any order, case and accents aside,
// word starts first.
class TestSongSearch : public QObject
{
    Q_OBJECT
private slots:
    void fold_data();
    void fold();
    void find_data();
    void find();
    void narrowingQueryFindsTheSame();
};

void TestSongSearch::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accent") << QStringLiteral("Björk") << QStringLiteral("bjork");
    QTest::newRow("capitals") << QStringLiteral("HELP!") << QStringLiteral("help!");
    QTest::newRow("several marks") << QStringLiteral("Sigur Rós – Ágætis") << QStringLiteral("sigur ros – agætis");
    QTest::newRow("cedilla") << QStringLiteral("Français") << QStringLiteral("francais");
    QTest::newRow("tilde") << QStringLiteral("Niño") << QStringLiteral("nino");
}

void TestSongSearch::fold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(SongSearch::fold(text), folded);
}

void TestSongSearch::find_data()
{
    QTest::addColumn<QStringList>("entries"); // one text per entry
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("rows");
    const QStringList songs{QStringLiteral("1:   Help! - The Beatles.mp3"), QStringLiteral("2:   Joga - Björk.mp3"),
                            QStringLiteral("3:   Yesterday - The Beatles.mp3")};
    QTest::newRow("words in another order") << songs << QStringLiteral("beatles help") << QList<int>{0};
    QTest::newRow("accent left out") << songs << QStringLiteral("bjork") << QList<int>{1};
    QTest::newRow("accent typed") << songs << QStringLiteral("Björk") << QList<int>{1};
    QTest::newRow("case") << songs << QStringLiteral("YESTERDAY") << QList<int>{2};
    QTest::newRow("every word must occur") << songs << QStringLiteral("beatles joga") << QList<int>{};
    QTest::newRow("one word in several") << songs << QStringLiteral("beatles") << QList<int>{0, 2};
    QTest::newRow("empty query: all") << songs << QString() << QList<int>{0, 1, 2};
    QTest::newRow("blanks only: all") << songs << QStringLiteral("   ") << QList<int>{0, 1, 2};
    QTest::newRow("nothing matches") << songs << QStringLiteral("zappa") << QList<int>{};
    const QStringList ranked{QStringLiteral("1:   Starlight"), QStringLiteral("2:   The Star"),
                             QStringLiteral("3:   Lodestar"), QStringLiteral("4:   star of the sea")};
    QTest::newRow("word starts first, then list order") << ranked << QStringLiteral("star") << QList<int>{0, 1, 3, 2};
    QTest::newRow("more word starts first")
        << QStringList{QStringLiteral("1:   blues on sea"), QStringLiteral("2:   seablues"), QStringLiteral("3:   sea blues")}
        << QStringLiteral("sea blues") << QList<int>{0, 2, 1};
    QTest::newRow("a word found in the path or tags")
        << QStringList{QStringLiteral("1:   01.mp3\n/music/Ænima/01.mp3"),
                       QStringLiteral("2:   02.mp3\n/music/x/02.mp3\nStinkfist\nTool\nAenima")}
        << QStringLiteral("tool") << QList<int>{1};
}

void TestSongSearch::find()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, query);
    QFETCH(QList<int>, rows);
    std::vector<QStringList> texts;
    for (const QString &entry : entries)
        texts.push_back(entry.split(QLatin1Char('\n')));
    SongSearch search;
    search.setEntries(texts);
    const std::vector<int> found = search.find(query);
    QCOMPARE(QList<int>(found.begin(), found.end()), rows);
}

void TestSongSearch::narrowingQueryFindsTheSame()
{
    // Typed a letter at a time, each query is looked for among the last
    // one's matches: what is found is what a fresh search finds.
    std::vector<QStringList> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back({QStringLiteral("%1:   Song %2 - Artist %3").arg(i + 1).arg(i % 17).arg(i % 5)});
    SongSearch typed;
    typed.setEntries(texts);
    const QString query = QStringLiteral("artist 3 song 1");
    for (qsizetype n = 1; n <= query.size(); ++n) {
        SongSearch fresh;
        fresh.setEntries(texts);
        QCOMPARE(typed.find(query.left(n)), fresh.find(query.left(n)));
    }
}

QTEST_GUILESS_MAIN(TestSongSearch)
#include "tst_songsearch.moc"
