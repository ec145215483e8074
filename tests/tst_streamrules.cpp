// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/nowplayingmarquee.h"
#include "playback/streamaddress.h"
#include "playback/streamretryschedule.h"
#include "playback/streamtitle.h"
#include "playlist/streamurl.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The rules of streams that need no network: when a break is tried again
// (on a clock of the test's own), what a station's texts show, what of an
// address is shown, and where a redirect may lead.
class TestStreamRules : public QObject
{
    Q_OBJECT
private slots:
    void triesComeOnTheSchedule();
    void aTryThatGetsThroughEndsTheTries();
    void streamTitleSplits_data();
    void streamTitleSplits();
    void controlCharactersGoAndLengthIsBounded();
    void captionNamesWhatPlays();
    void marqueeShowsWhatTheStreamNames();
    void userInfoIsNeverShown_data();
    void userInfoIsNeverShown();
    void redirectStaysOnHttp_data();
    void redirectStaysOnHttp();
    void streamEntries_data();
    void streamEntries();
};

namespace {

class FakeClock : public PlaybackClock
{
public:
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 1000;
};

} // namespace

void TestStreamRules::triesComeOnTheSchedule()
{
    FakeClock clock;
    StreamRetrySchedule schedule(clock);
    QVERIFY(!schedule.msUntilNextTry());
    schedule.begin();
    QList<qint64> waits;
    qint64 total = 0;
    while (const std::optional<qint64> wait = schedule.msUntilNextTry()) {
        waits << *wait;
        total += *wait;
        clock.advance(*wait);
        QCOMPARE(schedule.msUntilNextTry(), 0); // due now
        schedule.tryFailed();
    }
    const QList<qint64> first{1000, 2000, 4000, 8000, 15000};
    QCOMPARE(waits.mid(0, 5), first);
    // Then every 30 s, for five minutes.
    QCOMPARE(waits.size(), 5 + 10);
    for (qsizetype i = 5; i < waits.size(); ++i)
        QCOMPARE(waits[i], 30000);
    QCOMPARE(total, 30000 + 5 * 60 * 1000);
    // A try that took a while counts its wait from its failure.
    schedule.begin();
    clock.advance(400);
    QCOMPARE(schedule.msUntilNextTry(), 600);
}

void TestStreamRules::aTryThatGetsThroughEndsTheTries()
{
    FakeClock clock;
    StreamRetrySchedule schedule(clock);
    schedule.begin();
    clock.advance(1000);
    schedule.tryFailed();
    QCOMPARE(schedule.msUntilNextTry(), 2000);
    schedule.end();
    QVERIFY(!schedule.isActive());
    QVERIFY(!schedule.msUntilNextTry());
    // The next break starts from the first wait again.
    schedule.begin();
    QCOMPARE(schedule.msUntilNextTry(), 1000);
}

void TestStreamRules::streamTitleSplits_data()
{
    QTest::addColumn<QString>("streamTitle");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::newRow("artist and title") << u"Nina Simone - Sinnerman"_s << u"Nina Simone"_s << u"Sinnerman"_s;
    QTest::newRow("at the first dash") << u"A - B - C"_s << u"A"_s << u"B - C"_s;
    QTest::newRow("no dash") << u"Station jingle"_s << QString() << u"Station jingle"_s;
    QTest::newRow("hyphen in a word") << u"Jay-Z"_s << QString() << u"Jay-Z"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestStreamRules::streamTitleSplits()
{
    QFETCH(QString, streamTitle);
    QFETCH(QString, artist);
    QFETCH(QString, title);
    const StreamText::Parts parts = StreamText::split(streamTitle);
    QCOMPARE(parts.artist, artist);
    QCOMPARE(parts.title, title);
}

void TestStreamRules::controlCharactersGoAndLengthIsBounded()
{
    QCOMPARE(StreamText::cleaned(u"A\x01r\x1bt\ti\nst\x7f"_s), u"Artist"_s);
    QCOMPARE(StreamText::cleaned(u"caf\u00e9 \u2013 \u00fcber"_s), u"caf\u00e9 \u2013 \u00fcber"_s);
    QCOMPARE(StreamText::cleaned(QString(5000, u'x')).size(), StreamText::MaxChars);
}

void TestStreamRules::captionNamesWhatPlays()
{
    QCOMPARE(StreamText::caption(StreamText::tags(u"Radio One"_s, u"Artist - Song"_s)), u"Artist - Song"_s);
    QCOMPARE(StreamText::caption(StreamText::tags(u"Radio One"_s, QString())), u"Radio One"_s);
    QCOMPARE(StreamText::caption(StreamText::tags(QString(), QString())), QString());
    const QMap<QString, QString> tags = StreamText::tags(u"Radio One"_s, u"Artist - Song"_s);
    QCOMPARE(tags.value(u"album"_s), u"Radio One"_s);
    QCOMPARE(tags.value(u"artist"_s), u"Artist"_s);
    QCOMPARE(tags.value(u"title"_s), u"Song"_s);
}

void TestStreamRules::marqueeShowsWhatTheStreamNames()
{
    const QByteArray url = "http://radio.example/live";
    NowPlayingMarquee marquee;
    marquee.showSong(url);
    QCOMPARE(marquee.caption(), u"radio.example/live"_s); // its host and path, until it names itself
    QSignalSpy changed(&marquee, &NowPlayingMarquee::captionChanged);
    marquee.showStream(url, {});
    QCOMPARE(changed.size(), 0);
    marquee.showStream(url, StreamText::tags(u"Radio One"_s, QString()));
    QCOMPARE(marquee.caption(), u"Radio One"_s);
    marquee.showStream(url, StreamText::tags(u"Radio One"_s, u"Artist - Song"_s));
    QCOMPARE(marquee.caption(), u"Artist - Song"_s);
    QCOMPARE(marquee.text(), u"Playing Song Title:Artist - Song"_s);
    // The same again is no change: the marquee grows on.
    marquee.tick();
    const QString grown = marquee.caption();
    marquee.showStream(url, StreamText::tags(u"Radio One"_s, u"Artist - Song"_s));
    QCOMPARE(marquee.caption(), grown);
}

void TestStreamRules::userInfoIsNeverShown_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("bare");
    QTest::addColumn<QString>("host");
    QTest::newRow("user and password") << QByteArray("http://me:secret@radio.example:8000/live")
                                       << QByteArray("http://radio.example:8000/live") << u"radio.example"_s;
    QTest::newRow("user alone") << QByteArray("https://me@radio.example/") << QByteArray("https://radio.example/")
                                << u"radio.example"_s;
    QTest::newRow("@ in the path") << QByteArray("http://radio.example/a@b") << QByteArray("http://radio.example/a@b")
                                   << u"radio.example"_s;
    QTest::newRow("none") << QByteArray("http://radio.example") << QByteArray("http://radio.example")
                          << u"radio.example"_s;
}

void TestStreamRules::userInfoIsNeverShown()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, bare);
    QFETCH(QString, host);
    QCOMPARE(withoutUserInfo(url), bare);
    QCOMPARE(stationHost(url), host);
    const QString said = u"could not read "_s + QString::fromUtf8(url);
    QCOMPARE(withoutUserInfo(said, url), u"could not read "_s + QString::fromUtf8(bare));
}

void TestStreamRules::redirectStaysOnHttp_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("absolute https") << QByteArray("https://cdn.example/live") << QByteArray("https://cdn.example/live");
    QTest::newRow("relative") << QByteArray("/other") << QByteArray("http://radio.example/other");
    QTest::newRow("file") << QByteArray("file:///etc/passwd") << QByteArray();
    QTest::newRow("ftp") << QByteArray("ftp://radio.example/x") << QByteArray();
    QTest::newRow("data") << QByteArray("data:audio/wav;base64,AAAA") << QByteArray();
    QTest::newRow("no host") << QByteArray("http:///x") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestStreamRules::redirectStaysOnHttp()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, target);
    const std::optional<QByteArray> to = redirectTarget("http://radio.example/live", location);
    QCOMPARE(to.value_or(QByteArray()), target);
}

void TestStreamRules::streamEntries_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("stream");
    QTest::newRow("http") << QByteArray("http://radio.example/live") << true;
    QTest::newRow("https") << QByteArray("https://radio.example/live") << true;
    QTest::newRow("file") << QByteArray("/home/me/http://x.mp3") << false;
    QTest::newRow("file url") << QByteArray("file:///x.mp3") << false;
    QTest::newRow("icy, before it is stored") << QByteArray("icy://radio.example/") << false;
}

void TestStreamRules::streamEntries()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, stream);
    QCOMPARE(isStreamUrl(path), stream);
}

QTEST_GUILESS_MAIN(TestStreamRules)
#include "tst_streamrules.moc"
