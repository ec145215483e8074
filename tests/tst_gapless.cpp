// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "playback/songreader.h"
#include "testsupport.h"
#include "statuslog.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <sys/stat.h>
#include <unistd.h>

// Songs in a row on the real engine, every sample kept by the capturing
// clocked sink: what is heard is exactly the songs, one after another, and
// each song change is told when its sound begins.
class TestGapless : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void songsAddUpExactly_data();
    void songsAddUpExactly();
    void songsShorterThanTheSinkPlayWhole();
    void theSameSongAgain();
    void droppedSongIsNeverHeard();
    void listEntriesJoin();
    void aBrokenNextSongLetsTheEndPlay();
    void aRefusedSongIsNeverHanded();
    void aNameSwappedAfterTheOpeningIsNotRead();
    void seekingNearTheEndStaysInTheSong();
    void aPauseHoldsTheChangeBack();
    void upcomingChangedAfterItWasTaken_data();
    void upcomingChangedAfterItWasTaken();

private:
    // A WAV of exactly frames samples at rate.
    QByteArray song(const QString &name, int rate, int frames);
    // The three songs of a row in format, made before the engine starts
    // (it keeps no encoder for itself).
    QList<QByteArray> encodedRow(const QString &format) const;
    static QList<int> rowFrames(int rate);
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_encoded;
};

namespace {

// What a player names to follow: paths as playlist rows, with serials; the
// songs that open it as they opened before keep theirs.
SongSequence named(const QList<QByteArray> &paths, const SongSequence &before = {})
{
    SongSequence songs;
    for (int i = 0; i < paths.size(); ++i)
        songs.append({paths[i], i});
    return revisedSequence(before, songs);
}

// Plays files one after another on the engine, all of them named to follow
// the first, and records each song change.
struct Chain
{
    struct Change
    {
        QByteArray file;
        qint64 samplesHeard;     // captured when the change was told
        QList<qint64> durations; // the lengths told from the change to the next (0: not known yet)
    };

    GstEngine engine{GstEngine::Output::Capture};
    QList<QByteArray> files;
    QList<Change> changes;

    explicit Chain(const QList<QByteArray> &songs) : files(songs)
    {
        QObject::connect(&engine, &GstEngine::nextStarted, &engine, [this] {
            changes.append({engine.file(), engine.captured().size() / 2, {engine.duration()}});
        });
        QObject::connect(&engine, &GstEngine::durationChanged, &engine, [this](qint64 ms) {
            if (!changes.isEmpty())
                changes.last().durations << ms;
        });
    }
    bool playToTheEnd()
    {
        QSignalSpy ends(&engine, &GstEngine::endOfStream);
        engine.setFile(files.first());
        engine.play();
        engine.setSequence(named(files.mid(1)));
        return ends.wait(20000) && ends.size() == 1;
    }
};


} // namespace

void TestGapless::initTestCase()
{
    gst_init(nullptr, nullptr);
    const QMap<QString, QString> encoders{{QStringLiteral("flac"), QStringLiteral("flacenc")},
                                          {QStringLiteral("ogg"), QStringLiteral("vorbisenc ! oggmux")}};
    for (auto it = encoders.begin(); it != encoders.end(); ++it) {
        const QList<int> frames = rowFrames(44100);
        for (int i = 0; i < frames.size(); ++i) {
            const QString wav = m_encoded.filePath(QStringLiteral("s%1-%2.wav").arg(i).arg(it.key()));
            QVERIFY(writeWavFrames(wav, frames[i], 44100));
            QVERIFY(runPipeline(QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! %2 "
                                               "! filesink location=\"%3\"")
                                    .arg(wav, it.value(), m_encoded.filePath(QStringLiteral("s%1.%2").arg(i).arg(it.key())))));
        }
    }
}

void TestGapless::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

QList<int> TestGapless::rowFrames(int rate)
{
    // None a round number of buffers.
    return {rate * 13 / 10 + 7, rate + 333, rate * 11 / 10 + 1};
}

QByteArray TestGapless::song(const QString &name, int rate, int frames)
{
    const QString path = m_dir->filePath(name);
    if (!writeWavFrames(path, frames, rate))
        qFatal("cannot write %s", qPrintable(path));
    return QFile::encodeName(path);
}

QList<QByteArray> TestGapless::encodedRow(const QString &format) const
{
    QList<QByteArray> files;
    for (int i = 0; i < 3; ++i)
        files << QFile::encodeName(m_encoded.filePath(QStringLiteral("s%1.%2").arg(i).arg(format)));
    return files;
}

void TestGapless::songsAddUpExactly_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rate");
    QTest::newRow("wav") << QStringLiteral("wav") << 8000;
    QTest::newRow("flac") << QStringLiteral("flac") << 44100;
    QTest::newRow("ogg") << QStringLiteral("ogg") << 44100;
}

void TestGapless::songsAddUpExactly()
{
    QFETCH(QString, format);
    QFETCH(int, rate);
    const QList<int> frames = rowFrames(rate);
    QList<QByteArray> files;
    if (format == QLatin1String("wav")) {
        for (int i = 0; i < frames.size(); ++i)
            files << song(QStringLiteral("s%1.wav").arg(i), rate, frames[i]);
    } else {
        files = encodedRow(format);
    }
    Chain chain(files);
    QVERIFY(chain.playToTheEnd());

    QCOMPARE(chain.engine.capturedRate(), rate);
    QCOMPARE(chain.engine.captured().size() / 2, qint64(frames[0] + frames[1] + frames[2]));
    // One change for each song after the first, in order, each told when
    // its first sample plays: the sink keeps a buffer once it has played
    // it, so the count may already hold that first buffer.
    QCOMPARE(chain.changes.size(), 2);
    qint64 before = 0;
    for (int i = 0; i < 2; ++i) {
        before += frames[i];
        const Chain::Change &change = chain.changes[i];
        QCOMPARE(change.file, files[i + 1]);
        // Not before its first buffer is heard, and while it is the song heard.
        QVERIFY2(change.samplesHeard >= before - rate / 10 && change.samplesHeard < before + frames[i + 1],
                 qPrintable(QStringLiteral("change %1 told at sample %2, its sound begins at %3")
                                .arg(i + 1)
                                .arg(change.samplesHeard)
                                .arg(before)));
        // Its own length, at the change or as soon as its decoder tells it.
        const qint64 length = qint64(frames[i + 1]) * 1000 / rate;
        QCOMPARE(change.durations.last(), length);
        for (qint64 told : change.durations)
            QVERIFY2(told == 0 || told == length, qPrintable(QString::number(told)));
    }
    QCOMPARE(chain.engine.state(), GstEngine::State::Stopped);
}

void TestGapless::songsShorterThanTheSinkPlayWhole()
{
    // Several songs of 20 ms each are read before the first of them is heard.
    const int rate = 8000;
    const QList<int> frames{rate / 50, rate / 50, rate / 50, rate / 50, rate};
    QList<QByteArray> files;
    qint64 total = 0;
    for (int i = 0; i < frames.size(); ++i) {
        files << song(QStringLiteral("short%1.wav").arg(i), rate, frames[i]);
        total += frames[i];
    }
    Chain chain(files);
    QVERIFY(chain.playToTheEnd());
    QCOMPARE(chain.engine.captured().size() / 2, total);
    QList<QByteArray> told;
    for (const Chain::Change &change : std::as_const(chain.changes))
        told << change.file;
    QCOMPARE(told, files.mid(1));
}

void TestGapless::theSameSongAgain()
{
    // Repeat: the song follows itself.
    const int rate = 8000;
    const QByteArray once = song(QStringLiteral("again.wav"), rate, rate - 17);
    Chain chain({once, once, once});
    QVERIFY(chain.playToTheEnd());
    QCOMPARE(chain.engine.captured().size() / 2, qint64(3 * (rate - 17)));
    QCOMPARE(chain.changes.size(), 2);
}

void TestGapless::droppedSongIsNeverHeard()
{
    const int rate = 8000;
    const QByteArray first = song(QStringLiteral("first.wav"), rate, rate);
    const QByteArray second = song(QStringLiteral("second.wav"), rate, rate);
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    QSignalSpy changes(&engine, &GstEngine::nextStarted);
    connect(&engine, &GstEngine::songTaken, &engine, [&engine] {
        // What decides the next song changed after it was taken.
        engine.setSequence({});
    });
    engine.setFile(first);
    engine.play();
    engine.setSequence(named({second}));
    QVERIFY(ends.wait(10000));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(engine.file(), first);
    QCOMPARE(engine.state(), GstEngine::State::Stopped);
    QTest::qWait(300);
    QCOMPARE(engine.captured().size() / 2, qint64(rate));
    QCOMPARE(ends.size(), 1);
}

void TestGapless::listEntriesJoin()
{
    const int rate = 8000;
    const QList<int> frames{rate + 11, rate / 2 + 5, rate + 3};
    QByteArray m3u("#EXTM3U\n");
    for (int i = 0; i < frames.size(); ++i)
        m3u += song(QStringLiteral("e%1.wav").arg(i), rate, frames[i]) + '\n';
    const QString listPath = m_dir->filePath(QStringLiteral("album.m3u"));
    QVERIFY(writeBytes(listPath, m3u));

    GstEngine engine(GstEngine::Output::Capture);
    ListPlayer player(engine);
    StatusLog entries(player);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    player.setFile(QFile::encodeName(listPath));
    player.play();
    QVERIFY(ends.wait(10000));
    QCOMPARE(engine.captured().size() / 2, qint64(frames[0] + frames[1] + frames[2]));
    QCOMPARE(entries.entries.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(entries.entries[i].number, i + 1);
    QCOMPARE(ends.size(), 1);
}

void TestGapless::aBrokenNextSongLetsTheEndPlay()
{
    // The next song opens but is no audio: it fails as soon as it is read,
    // while the one before still has its end to play.
    const int rate = 8000;
    const QByteArray first = song(QStringLiteral("first.wav"), rate, rate + rate / 2);
    const QString broken = m_dir->filePath(QStringLiteral("broken.wav"));
    QVERIFY(writeBytes(broken, QByteArray(4000, 'x')));
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy errors(&engine, &GstEngine::error);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    qint64 heardAtError = -1;
    QByteArray failed;
    connect(&engine, &GstEngine::error, &engine, [&] {
        heardAtError = engine.captured().size() / 2;
        failed = engine.file();
    });
    engine.setFile(first);
    engine.play();
    engine.setSequence(named({QFile::encodeName(broken)}));
    QVERIFY(errors.wait(10000));
    QCOMPARE(heardAtError, qint64(rate + rate / 2)); // all of it, then the failure
    QCOMPARE(failed, QFile::encodeName(broken));     // told as the broken song's
    QCOMPARE(ends.size(), 0);
}

namespace {

// Refuses every song whose name ends so, as a reader that found it unsafe does.
class RefusingReader : public SongReader
{
public:
    SongFacts read(int, const UpcomingSong &song) const override
    {
        SongFacts facts;
        if (song.path.endsWith("refused.wav"))
            facts.refusal = QStringLiteral("This file cannot be read.");
        return facts;
    }
};

} // namespace

void TestGapless::aRefusedSongIsNeverHanded()
{
    // Read ahead, a refused song is not taken: the one before ends as songs
    // end. Opened, it fails with the reader's reason and nothing of it plays.
    const int rate = 8000;
    const QByteArray first = song(QStringLiteral("first.wav"), rate, rate);
    const QByteArray refused = song(QStringLiteral("refused.wav"), rate, rate);
    GstEngine engine(GstEngine::Output::Capture);
    engine.setSongReader(std::make_shared<RefusingReader>());
    QSignalSpy taken(&engine, &GstEngine::songTaken);
    QSignalSpy started(&engine, &GstEngine::nextStarted);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    QSignalSpy errors(&engine, &GstEngine::error);
    engine.setFile(first);
    engine.play();
    engine.setSequence(named({refused}));
    QVERIFY(ends.wait(10000));
    QCOMPARE(taken.size(), 0);
    QCOMPARE(started.size(), 0);
    QCOMPARE(engine.captured().size() / 2, qint64(rate));
    engine.setFile(refused);
    engine.play();
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("This file cannot be read."));
    QCOMPARE(engine.state(), GstEngine::State::Stopped);
    QCOMPARE(engine.captured().size() / 2, qint64(rate));
}

void TestGapless::aNameSwappedAfterTheOpeningIsNotRead()
{
    // Once the next song is opened, its name may point elsewhere (here a
    // pipe that would never answer): what is read is the file opened.
    const int rate = 8000;
    const QByteArray first = song(QStringLiteral("first.wav"), rate, rate);
    const QByteArray second = song(QStringLiteral("second.wav"), rate, rate / 2 + 3);
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    QSignalSpy errors(&engine, &GstEngine::error);
    connect(&engine, &GstEngine::songTaken, &engine, [&] {
        QCOMPARE(::unlink(second.constData()), 0);
        QCOMPARE(::mkfifo(second.constData(), 0600), 0);
    });
    engine.setFile(first);
    engine.play();
    engine.setSequence(named({second}));
    QVERIFY(ends.wait(10000));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(engine.file(), second);
    QCOMPARE(engine.captured().size() / 2, qint64(rate + rate / 2 + 3));
}

void TestGapless::seekingNearTheEndStaysInTheSong()
{
    // After the next song was read ahead, the user drags back in this one.
    // Each sample says which frame of which song it is.
    const int rate = 8000;
    const int firstFrames = 2 * rate, secondFrames = rate / 2;
    const int secondStart = 20000;
    const QString first = m_dir->filePath(QStringLiteral("first.wav"));
    const QString second = m_dir->filePath(QStringLiteral("second.wav"));
    QVERIFY(writeCountingWav(first, firstFrames, rate, 0));
    QVERIFY(writeCountingWav(second, secondFrames, rate, secondStart));
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy changes(&engine, &GstEngine::nextStarted);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    QSignalSpy taken(&engine, &GstEngine::songTaken);
    engine.setFile(QFile::encodeName(first));
    engine.play();
    engine.setSequence(named({QFile::encodeName(second)}));
    QVERIFY(taken.wait(10000));
    engine.seek(500);
    QVERIFY(ends.wait(10000));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(engine.file(), QFile::encodeName(second));

    // What was heard ends with the first song from half a second to its end,
    // then the second whole: the seek lands on the frame it names, as PCM can.
    const QByteArray pcm = engine.captured();
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const qsizetype tail = (firstFrames - rate / 2) + secondFrames;
    QVERIFY2(count >= tail, qPrintable(QString::number(count)));
    QList<qint16> expected;
    for (int i = rate / 2; i < firstFrames; ++i)
        expected << qint16(i);
    for (int i = 0; i < secondFrames; ++i)
        expected << qint16(secondStart + i);
    const QList<qint16> heard(samples + count - tail, samples + count);
    QCOMPARE(heard, expected);
}

void TestGapless::aPauseHoldsTheChangeBack()
{
    // Paused as the next song is read ahead: while nothing plays, nothing
    // changes, and what is heard after it is the rest, exactly.
    const int rate = 8000;
    const QByteArray first = song(QStringLiteral("first.wav"), rate, rate * 3 / 2);
    const QByteArray second = song(QStringLiteral("second.wav"), rate, rate);
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    qint64 heardAtChange = -1;
    connect(&engine, &GstEngine::nextStarted, &engine, [&] { heardAtChange = engine.captured().size() / 2; });
    connect(&engine, &GstEngine::songTaken, &engine, [&] { engine.pause(); });
    engine.setFile(first);
    engine.play();
    engine.setSequence(named({second}));
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), GstEngine::State::Paused, 10000);
    const qint64 changedBefore = heardAtChange;
    const qint64 heardBefore = engine.captured().size();
    QTest::qWait(800);
    QCOMPARE(heardAtChange, changedBefore); // nothing changes while nothing plays
    QCOMPARE(engine.captured().size(), heardBefore);
    engine.play();
    QVERIFY(ends.wait(10000));
    // Not before the second song's first buffer is heard, and while it is.
    QVERIFY2(heardAtChange >= rate * 3 / 2 - rate / 10 && heardAtChange < rate * 5 / 2,
             qPrintable(QString::number(heardAtChange)));
    QCOMPARE(engine.captured().size() / 2, qint64(rate * 5 / 2));
}

void TestGapless::upcomingChangedAfterItWasTaken_data()
{
    QTest::addColumn<bool>("firstChanges");
    QTest::newRow("the next song changes") << true;
    QTest::newRow("a later song changes") << false;
}

void TestGapless::upcomingChangedAfterItWasTaken()
{
    // Named to follow a, b is read ahead; then the list says something else.
    QFETCH(bool, firstChanges);
    const int rate = 8000;
    const QByteArray a = song(QStringLiteral("a.wav"), rate, rate);
    // b long enough to be read to its end only well after its take is told,
    // on a busy machine too: what follows it is taken by then from the new plan.
    const QByteArray b = song(QStringLiteral("b.wav"), rate, 2 * rate);
    const QByteArray c = song(QStringLiteral("c.wav"), rate, rate / 4);
    const QByteArray d = song(QStringLiteral("d.wav"), rate, rate / 8);
    GstEngine engine(GstEngine::Output::Capture);
    ListPlayer player(engine);
    QSignalSpy next(&player, &ListPlayer::nextStarted);
    QSignalSpy ends(&player, &ListPlayer::endOfStream);
    bool changed = false;
    const SongSequence before = named({b, c});
    connect(&engine, &GstEngine::songTaken, &player, [&] {
        if (!std::exchange(changed, true))
            player.setUpcoming(named(firstChanges ? QList<QByteArray>{c, d} : QList<QByteArray>{b, d}, before));
    });
    player.setFile(a);
    player.play();
    player.setUpcoming(before);
    QVERIFY(ends.wait(10000));
    QTest::qWait(200);
    if (firstChanges) {
        // Nothing of b: a ends as songs end, and the player starts what follows now.
        QCOMPARE(next.size(), 0);
        QCOMPARE(engine.captured().size() / 2, qint64(rate));
    } else {
        QCOMPARE(next.size(), 2);
        QCOMPARE(next[0][0].value<UpcomingSong>().path, b);
        QCOMPARE(next[1][0].value<UpcomingSong>().path, d);
        QCOMPARE(engine.captured().size() / 2, qint64(rate + 2 * rate + rate / 8));
    }
    QCOMPARE(ends.size(), 1);
}

QTEST_MAIN(TestGapless)
#include "tst_gapless.moc"
