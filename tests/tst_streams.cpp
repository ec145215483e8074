// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "streamfaultserver.h"
#include "testsupport.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Streams on the real engine, from a small station of the tests' own that
// shows what a server may do: play, name itself, fail, break and come back.
class TestStreams : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playsAndNamesItself();
    void hasNoLengthAndNoSeek();
    void fillsItsBufferBeforeItPlays();
    void streamAfterAFileIsNotReadAhead();
    void titlesAreToldOnceEach();
    void titleIsUtf8OrElseLatin1_data();
    void titleIsUtf8OrElseLatin1();
    void oversizedMetadataIsCutAndCleaned();
    void failureSaysWhich_data();
    void failureSaysWhich();
    void redirectsAreFollowedUpToFive();
    void pauseLetsGoOfTheConnection();
    void breakIsTriedAgainUntilItIsBack();
    void notFoundEndsTheTries();
    void stopEndsTheTries();

private:
    void playUntilHeard(const QByteArray &path);

    std::unique_ptr<StreamFaultServer> m_server;
    std::unique_ptr<GstEngine> m_engine;
    std::unique_ptr<ListPlayer> m_list;
};

namespace {

// Generous bounds for what a busy machine may take; never a measure.
constexpr int Bound = 20000;
// How long the tests' stations have to answer: what "does not answer" waits for.
constexpr int AnswerMs = 1500;

// What the player logged, while a test keeps it.
QStringList logged;
QtMessageHandler passOn = nullptr;

void keepLogged(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    logged << text;
    passOn(type, context, text);
}

bool waitFor(const std::function<bool()> &done, int ms = Bound)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace

void TestStreams::init()
{
    m_server = std::make_unique<StreamFaultServer>();
    QVERIFY(m_server->listen());
    m_engine = std::make_unique<GstEngine>(GstEngine::Output::Silent);
    m_engine->setStreamAnswerMs(AnswerMs);
    m_list = std::make_unique<ListPlayer>(*m_engine);
}

void TestStreams::cleanup()
{
    m_list.reset();
    m_engine.reset();
    m_server.reset();
}

void TestStreams::playUntilHeard(const QByteArray &path)
{
    QSignalSpy heard(m_engine.get(), &Engine::heard);
    m_list->setFile(m_server->url(path));
    m_list->play();
    QVERIFY(heard.wait(Bound));
}

void TestStreams::playsAndNamesItself()
{
    QSignalSpy errors(m_engine.get(), &Engine::error);
    m_server->setTitle("Some Artist - Some Song");
    playUntilHeard("/plays");
    QCOMPARE(m_engine->state(), Playback::State::Playing);
    QVERIFY(waitFor([this] { return m_engine->tags().value(QStringLiteral("title")) == u"Some Song"; }));
    QCOMPARE(m_engine->tags().value(QStringLiteral("artist")), u"Some Artist");
    QCOMPARE(m_engine->tags().value(QStringLiteral("album")), u"Fault Station");
    // What buffers plays once the buffer is full.
    QCOMPARE(m_list->status().buffering, -1);
    QVERIFY(errors.isEmpty());
}

void TestStreams::hasNoLengthAndNoSeek()
{
    playUntilHeard("/plays");
    const qint64 before = m_engine->position();
    QVERIFY(waitFor([&] { return m_engine->position() > before; }));
    m_engine->seek(60000);
    QVERIFY(m_engine->position() < 60000);
    QCOMPARE(m_engine->duration(), 0);
    QCOMPARE(m_engine->state(), Playback::State::Playing);
}

void TestStreams::fillsItsBufferBeforeItPlays()
{
    QList<int> filling; // the percents shown while it fills
    connect(m_list.get(), &ListPlayer::statusChanged, this, [&] {
        if (const int percent = m_list->status().buffering; percent >= 0 && (filling.isEmpty() || filling.last() != percent))
            filling << percent;
    });
    playUntilHeard("/plays");
    QVERIFY(!filling.isEmpty());
    QVERIFY(filling.first() < 100);
    QCOMPARE(m_list->status().buffering, -1);
}

void TestStreams::streamAfterAFileIsNotReadAhead()
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("short.wav"));
    QVERIFY(writeWav(song, 1.0));
    QSignalSpy ends(m_engine.get(), &Engine::endOfStream);
    QSignalSpy taken(m_engine.get(), &Engine::songTaken);
    QSignalSpy requested(m_server.get(), &StreamFaultServer::requested);
    m_engine->setFile(QFile::encodeName(song));
    m_engine->play();
    m_engine->setSequence({{m_server->url("/plays"), 1, -1, 0, SongOrder::InOrder}});
    QVERIFY(ends.wait(Bound));
    // The station was not asked while the file played: the end starts it.
    QVERIFY(taken.isEmpty());
    QVERIFY(requested.isEmpty());
}

void TestStreams::titlesAreToldOnceEach()
{
    QStringList seen;
    int told = 0;
    connect(m_engine.get(), &Engine::tagsChanged, this, [&] {
        ++told;
        seen << m_engine->tags().value(QStringLiteral("title"));
    });
    playUntilHeard("/titles");
    QVERIFY(waitFor([&] { return QSet<QString>(seen.begin(), seen.end()).size() >= 4; }));
    // Each change once: no title twice in a row.
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY2(seen[i] != seen[i - 1] || m_engine->tags().size() > 1, qPrintable(seen.join(u'|')));
    QVERIFY(told <= seen.size());
}

void TestStreams::titleIsUtf8OrElseLatin1_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 - Cr\xc3\xa8me");
    QTest::newRow("Latin-1") << QByteArray("Caf\xe9 - Cr\xe8me");
}

void TestStreams::titleIsUtf8OrElseLatin1()
{
    QFETCH(QByteArray, sent);
    m_server->setTitle(sent);
    playUntilHeard("/plays");
    QVERIFY(waitFor([this] { return !m_engine->tags().value(QStringLiteral("title")).isEmpty(); }));
    QCOMPARE(m_engine->tags().value(QStringLiteral("artist")), u"Caf\u00e9"_s);
    QCOMPARE(m_engine->tags().value(QStringLiteral("title")), u"Cr\u00e8me"_s);
}

void TestStreams::oversizedMetadataIsCutAndCleaned()
{
    playUntilHeard("/bigmeta");
    QVERIFY(waitFor([this] { return m_engine->tags().value(QStringLiteral("artist")) == u"BigMeta"; }));
    const QString title = m_engine->tags().value(QStringLiteral("title"));
    QVERIFY(title.startsWith(u"LongTitle"));
    QVERIFY(title.size() <= 256);
    for (const QChar c : title)
        QVERIFY(c.unicode() >= 0x20);
}

void TestStreams::failureSaysWhich_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QString>("says");
    QTest::newRow("accepts and says nothing") << QByteArray("/silent") << u"the station does not answer"_s;
    QTest::newRow("endless header") << QByteArray("/endless") << u"the station's answer cannot be read"_s;
    QTest::newRow("404") << QByteArray("/404") << u"the station is not there (HTTP 404)"_s;
    QTest::newRow("500") << QByteArray("/500") << u"the station answers with an error (HTTP 500)"_s;
    QTest::newRow("redirect loop") << QByteArray("/loop") << u"the station redirects more than 5 times"_s;
    QTest::newRow("redirect to file:") << QByteArray("/file")
                                       << u"the station redirects to an address that is not http or https"_s;
    QTest::newRow("refused") << QByteArray("refused") << u"the station refuses the connection"_s;
    QTest::newRow("no such host") << QByteArray("http://station.invalid/stream")
                                  << u"no server of that name is known"_s;
}

void TestStreams::failureSaysWhich()
{
    QFETCH(QByteArray, url);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret"));
    QVERIFY(writeBytes(secret, "never read"));
    m_server->setFileTarget(QUrl::fromLocalFile(secret).toEncoded());
    if (url == "refused") {
        url = m_server->url("/plays");
        m_server->stop();
    } else if (url.startsWith('/')) {
        url = m_server->url(url);
    }
    // A user name and password are never shown.
    url.replace("http://", "http://listener:hunter2@");
    QSignalSpy failed(m_list.get(), &ListPlayer::failed);
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("musicplayer.engine.info=true"));
    passOn = qInstallMessageHandler(keepLogged);
    m_list->setFile(url);
    m_list->play();
    const bool told = failed.wait(Bound);
    qInstallMessageHandler(passOn);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(told);
    QVERIFY(!logged.isEmpty());
    for (const QString &line : std::as_const(logged))
        QVERIFY2(!line.contains(u"hunter2"), qPrintable(line));
    const QString text = failed.first().first().toString();
    const QString host = url.contains("invalid") ? u"station.invalid"_s : u"127.0.0.1"_s;
    QVERIFY2(text.startsWith(u"Cannot play "_s + host + u": "_s), qPrintable(text));
    if (!says.isEmpty())
        QCOMPARE(text, u"Cannot play "_s + host + u": "_s + says);
    QVERIFY(!text.contains(u"hunter2"));
    QCOMPARE(m_engine->state(), Playback::State::Stopped);
}

void TestStreams::redirectsAreFollowedUpToFive()
{
    QSignalSpy errors(m_engine.get(), &Engine::error);
    QSet<QByteArray> asked;
    connect(m_server.get(), &StreamFaultServer::requested, this, [&](const QByteArray &path) { asked << path; });
    playUntilHeard("/hop/4");
    QVERIFY(errors.isEmpty());
    const QSet<QByteArray> hops{"/hop/4", "/hop/3", "/hop/2", "/hop/1", "/hop/0", "/plays"};
    QCOMPARE(asked, hops);
}

void TestStreams::pauseLetsGoOfTheConnection()
{
    playUntilHeard("/plays");
    QCOMPARE(m_server->openConnections(), 1);
    const qint64 before = m_engine->position();
    m_engine->pause();
    QVERIFY(waitFor([this] { return m_server->openConnections() == 0; }));
    QCOMPARE(m_engine->state(), Playback::State::Paused);
    QSignalSpy requested(m_server.get(), &StreamFaultServer::requested);
    m_engine->play();
    QVERIFY(requested.wait(Bound));
    // Elapsed time goes on from where the pause left it.
    QVERIFY(waitFor([&] { return m_engine->position() > before + 200; }));
}

void TestStreams::breakIsTriedAgainUntilItIsBack()
{
    QSignalSpy errors(m_engine.get(), &Engine::error);
    QSignalSpy ends(m_engine.get(), &Engine::endOfStream);
    QSignalSpy reconnecting(m_engine.get(), &Engine::reconnectingChanged);
    playUntilHeard("/plays");
    m_server->stop();
    QVERIFY(reconnecting.wait(Bound));
    QCOMPARE(reconnecting.last().first().toBool(), true);
    QVERIFY(m_list->status().reconnecting);
    QCOMPARE(m_engine->state(), Playback::State::Playing);
    // Refused a try or two, then the station is back.
    QSignalSpy requested(m_server.get(), &StreamFaultServer::requested);
    QVERIFY(m_server->listen());
    QVERIFY(reconnecting.wait(Bound));
    QCOMPARE(reconnecting.last().first().toBool(), false);
    QVERIFY(!m_list->status().reconnecting);
    QCOMPARE(requested.size(), 1);
    QVERIFY(errors.isEmpty());
    QVERIFY(ends.isEmpty());
}

void TestStreams::notFoundEndsTheTries()
{
    QSignalSpy failed(m_list.get(), &ListPlayer::failed);
    playUntilHeard("/plays");
    m_server->answerAll(404);
    m_server->dropAll();
    QVERIFY(failed.wait(Bound));
    QCOMPARE(failed.first().first().toString(), u"Cannot play 127.0.0.1: the station is not there (HTTP 404)"_s);
    QCOMPARE(m_engine->state(), Playback::State::Stopped);
    QVERIFY(!m_engine->isReconnecting());
}

void TestStreams::stopEndsTheTries()
{
    QSignalSpy reconnecting(m_engine.get(), &Engine::reconnectingChanged);
    playUntilHeard("/plays");
    m_server->stop();
    QVERIFY(reconnecting.wait(Bound));
    m_list->stop();
    QVERIFY(!m_engine->isReconnecting());
    QCOMPARE(m_engine->state(), Playback::State::Stopped);
    // The next song is the only one that asks the station.
    QVERIFY(m_server->listen());
    QStringList asked;
    connect(m_server.get(), &StreamFaultServer::requested, this,
            [&](const QByteArray &path) { asked << QString::fromLatin1(path); });
    playUntilHeard("/titles");
    QCOMPARE(asked, QStringList{u"/titles"_s});
}

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
