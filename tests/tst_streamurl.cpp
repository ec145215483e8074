// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistmodel.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"

#include <QTest>

// Stations' URLs: what the playlist keeps of a URL typed or handed in, what
// it refuses, and how a stream entry is named.
class TestStreamUrl : public QObject
{
    Q_OBJECT
private slots:
    void takes_data();
    void takes();
    void refuses_data();
    void refuses();
    void bytesThatAreNoTextAreKept();
    void tellsStreamEntriesFromFiles_data();
    void tellsStreamEntriesFromFiles();
    void names_data();
    void names();
    void userInfoIsNeverShown_data();
    void userInfoIsNeverShown();
};

void TestStreamUrl::takes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("http") << "http://radio.example/live" << QByteArray("http://radio.example/live");
    QTest::newRow("https with a port") << "https://radio.example:8443/a.mp3"
                                       << QByteArray("https://radio.example:8443/a.mp3");
    QTest::newRow("icy is http") << "icy://radio.example:8000/" << QByteArray("http://radio.example:8000/");
    QTest::newRow("icyx is http") << "icyx://radio.example/x" << QByteArray("http://radio.example/x");
    QTest::newRow("scheme in capitals") << "HTTP://Radio.Example/Live" << QByteArray("http://radio.example/Live");
    QTest::newRow("blanks around it, as pasted") << "  http://radio.example/live\n"
                                                  << QByteArray("http://radio.example/live");
    QTest::newRow("a user and password kept") << "http://me:secret@radio.example/live"
                                              << QByteArray("http://me:secret@radio.example/live");
    QTest::newRow("a query") << "http://radio.example/play?id=7&q=jazz"
                             << QByteArray("http://radio.example/play?id=7&q=jazz");
    QTest::newRow("text beyond ASCII, encoded") << QString::fromUtf8("http://radio.example/café")
                                                << QByteArray("http://radio.example/caf%C3%A9");
    QTest::newRow("an IPv6 host") << "http://[::1]:8000/live" << QByteArray("http://[::1]:8000/live");
    QTest::newRow("a shoutcast path") << "http://radio.example:8000/;" << QByteArray("http://radio.example:8000/;");
}

void TestStreamUrl::takes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, path);
    const StreamUrl stream = streamUrl(text);
    QVERIFY2(stream.ok(), qPrintable(stream.error));
    QCOMPARE(stream.path, path);
    QVERIFY(isStreamUrl(stream.path));
    // What is kept is taken again as it is.
    QCOMPARE(streamUrl(stream.path).path, path);
}

void TestStreamUrl::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << "";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("a file") << "/m/a.mp3";
    QTest::newRow("a file URI") << "file:///m/a.mp3";
    QTest::newRow("another scheme") << "ftp://radio.example/live";
    QTest::newRow("no scheme") << "radio.example/live";
    QTest::newRow("no host") << "http:///live";
    QTest::newRow("only a user, no host") << "http://me:secret@/live";
    QTest::newRow("no slashes") << "http:radio.example";
    QTest::newRow("a blank inside") << "http://radio.example/my live";
    QTest::newRow("a line break inside") << "http://radio.example/a\nhttp://b.example/";
    QTest::newRow("a tab inside") << "http://radio.example/a\tb";
    QTest::newRow("a control character") << QStringLiteral("http://radio.example/a") + QChar(0x7) + "b";
    QTest::newRow("a direction override") << QStringLiteral("http://radio.example/") + QChar(0x202E) + "3pm";
    QTest::newRow("a port out of range") << "http://radio.example:99999/";
    QTest::newRow("a host that cannot be") << "http://radio..example/";
    QTest::newRow("a playlist on the network") << "http://radio.example/listen.pls";
    QTest::newRow("an m3u on the network, with a query") << "https://radio.example/Live.M3U?id=1";
    QTest::newRow("an xspf on the network") << "icy://radio.example/a.xspf";
    QTest::newRow("too long") << "http://radio.example/" + QString(5000, QLatin1Char('a'));
}

void TestStreamUrl::refuses()
{
    QFETCH(QString, text);
    const StreamUrl stream = streamUrl(text);
    QVERIFY(!stream.ok());
    QVERIFY(stream.path.isEmpty());
    // A reason that can be read, not the whole text back.
    QVERIFY2(stream.error.size() < 300, qPrintable(stream.error));
    for (const QChar c : stream.error)
        QVERIFY(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
}

void TestStreamUrl::bytesThatAreNoTextAreKept()
{
    // From a command line or an m3u: bytes as they are, never guessed at.
    QCOMPARE(streamUrl(QByteArray("http://radio.example/caf\xe9")).path, QByteArray("http://radio.example/caf%E9"));
    QCOMPARE(streamUrl(QByteArray("http://radio.example/a\r\n")).path, QByteArray("http://radio.example/a"));
    QVERIFY(!streamUrl(QByteArray("http://radio.example/a\rb")).ok());
}

void TestStreamUrl::tellsStreamEntriesFromFiles_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<bool>("meantAsStream");
    QTest::newRow("http") << QByteArray("http://a.example/") << true << true;
    QTest::newRow("https") << QByteArray("https://a.example/") << true << true;
    QTest::newRow("icy before it is taken") << QByteArray("icy://a.example/") << false << true;
    QTest::newRow("capitals before they are taken") << QByteArray("HTTP://a.example/") << false << true;
    QTest::newRow("a file") << QByteArray("/m/http://a.mp3") << false << false;
    QTest::newRow("a relative file") << QByteArray("http/a.mp3") << false << false;
    QTest::newRow("ftp") << QByteArray("ftp://a.example/") << false << false;
    QTest::newRow("a scheme that starts like one") << QByteArray("httpx://a.example/") << false << false;
}

void TestStreamUrl::tellsStreamEntriesFromFiles()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, stream);
    QFETCH(bool, meantAsStream);
    QCOMPARE(isStreamUrl(path), stream);
    QCOMPARE(hasStreamScheme(path), meantAsStream);
    QCOMPARE(hasStreamScheme(QString::fromLatin1(path)), meantAsStream);
}

void TestStreamUrl::names_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("host and last part") << QByteArray("http://radio.example:8000/live/jazz.mp3")
                                        << "radio.example/jazz.mp3";
    QTest::newRow("host alone") << QByteArray("https://radio.example/") << "radio.example";
    QTest::newRow("no path at all") << QByteArray("http://radio.example") << "radio.example";
    QTest::newRow("a shoutcast path says nothing") << QByteArray("http://radio.example:8000/live/;") << "radio.example/live";
    QTest::newRow("the query is not named") << QByteArray("http://radio.example/play?id=7") << "radio.example/play";
    QTest::newRow("decoded") << QByteArray("http://radio.example/Caf%C3%A9%20Jazz") << QString::fromUtf8("radio.example/Café Jazz");
    QTest::newRow("no control characters") << QByteArray("http://radio.example/a%0Ab%07c") << "radio.example/abc";
    QTest::newRow("never the user and password") << QByteArray("http://me:secret@radio.example/live")
                                                 << "radio.example/live";
}

void TestStreamUrl::names()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, title);
    QCOMPARE(displayText(songTitle(path)), title);
    QCOMPARE(PlaylistModel::listLine(2, path), QStringLiteral("3:   ") + title);
}

void TestStreamUrl::userInfoIsNeverShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user and password") << "http://me:secret@radio.example/live" << "http://radio.example/live";
    QTest::newRow("a user alone") << "https://me@radio.example" << "https://radio.example";
    QTest::newRow("an @ in the password") << "http://me:se@cret@radio.example:80/x" << "http://radio.example:80/x";
    QTest::newRow("an @ in the path only") << "http://radio.example/@live" << "http://radio.example/@live";
    QTest::newRow("no URL") << "/m/me@home.mp3" << "/m/me@home.mp3";
    QTest::newRow("no valid URL") << "http://me:secret@/ x" << "http:/// x";
}

void TestStreamUrl::userInfoIsNeverShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(withoutUserInfo(text), shown);
    // Nor in what a refusal says, nor in a message's path.
    QVERIFY(!streamUrl(text + QStringLiteral(" x")).error.contains(QStringLiteral("secret")));
    QVERIFY(!shownPath(text.toUtf8()).contains(QStringLiteral("secret")));
}

QTEST_GUILESS_MAIN(TestStreamUrl)
#include "tst_streamurl.moc"
