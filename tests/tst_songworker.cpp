// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"
#include "playback/songchecker.h"
#include "playback/songfile.h"
#include "playback/songworker.h"
#include "playback/songworkerprotocol.h"
#include "playback/tagreader.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <cmath>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The song worker: what it is asked and answers, and what the player does
// when a song kills it, runs it over its bounds or when it is missing.
class TestSongWorker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void messagesRoundTrip();
    void brokenMessagesEndTheTalk_data();
    void brokenMessagesEndTheTalk();
    void tagsRoundTrip();
    void workerAnswers_data();
    void workerAnswers();
    void songThatKillsTheWorkerIsRefused();
    void readsAreBounded_data();
    void readsAreBounded();
    void endlessFlacIsRefused();
    void missingWorkerCostsOnlyTags();

private:
    QByteArray file(const QString &name) const { return QFile::encodeName(m_dir.filePath(name)); }
    QTemporaryDir m_dir;
};

namespace {

constexpr int Rate = 44100;

QByteArray bytes(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 v : values)
        out += char(v & 0xff);
    return out;
}

QByteArray be32(quint32 v)
{
    return bytes({v >> 24, v >> 16, v >> 8, v});
}

QByteArray le32(quint32 v)
{
    return bytes({v, v >> 8, v >> 16, v >> 24});
}

QByteArray synchsafe(quint32 v)
{
    return bytes({(v >> 21) & 0x7f, (v >> 14) & 0x7f, (v >> 7) & 0x7f, v & 0x7f});
}

// What this process has read so far, in bytes (read and pread alike).
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

bool sameFile(int a, int b)
{
    struct stat sa{}, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_ino == sb.st_ino && sa.st_dev == sb.st_dev;
}

SongVerdict checked(SongChecker &checker, const QByteArray &path)
{
    QString reason;
    const SongFile song = SongFile::open(path, &reason);
    // Generous: the worker's own bounds end it first.
    return checker.verdict(song.fd(), path, std::chrono::seconds(60));
}

} // namespace

void TestSongWorker::initTestCase()
{
    gst_init(nullptr, nullptr);
    QVERIFY(writeToneWav(m_dir.filePath(QStringLiteral("tone.wav")), Rate, Rate, 997, -12));
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("three.wav")), 3));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("text.mp3")), "not a song at all\n"));
    // A 3 s MP3 with an APEv2 footer that claims a tag of 4 GB: GStreamer
    // 1.22's tag demuxer aborts on it (an assertion in gsttagdemux.c).
    const QString mp3 = m_dir.filePath(QStringLiteral("plain.mp3"));
    QVERIFY(runPipeline(QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! lamemp3enc ! filesink "
                                       "location=\"%2\"")
                            .arg(m_dir.filePath(QStringLiteral("three.wav")), mp3)));
    QByteArray footer = "APETAGEX";
    for (quint32 v : {2000u, 0xffffffffu, 0u, 0x80000000u})
        footer += le32(v);
    footer += QByteArray(8, '\0');
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("apefooter.mp3")), readBytes(mp3) + footer));
    // A FLAC whose metadata goes on for 64 MB of empty padding blocks.
    const QString flac = m_dir.filePath(QStringLiteral("plain.flac"));
    QVERIFY(runPipeline(QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! flacenc ! filesink "
                                       "location=\"%2\"")
                            .arg(m_dir.filePath(QStringLiteral("tone.wav")), flac)));
    const QByteArray plain = readBytes(flac);
    QVERIFY(plain.startsWith("fLaC"));
    const qsizetype info = 4 + 4 + 34; // the STREAMINFO block, first
    QByteArray padded = plain.left(info);
    padded[4] = char(quint8(padded[4]) & 0x7f); // more blocks follow it
    padded += QByteArray(4, '\1').replace(1, 3, QByteArray(3, '\0')).repeated((64 << 20) / 4);
    padded += plain.mid(info);
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("padding.flac")), padded));
    // An MP3 whose ID3v2.3 tag is a title and then 30 MB of empty frames.
    const QByteArray title = "TIT2" + be32(7) + QByteArray(2, '\0') + QByteArray("\0Before", 7);
    const QByteArray empty = "TXXX" + be32(1) + QByteArray(3, '\0');
    const QByteArray frames = title + empty.repeated((30 << 20) / empty.size());
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("frames.mp3")),
                       QByteArray("ID3\3\0\0", 6) + synchsafe(quint32(frames.size())) + frames + readBytes(mp3)));
}

void TestSongWorker::messagesRoundTrip()
{
    int ends[2];
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    QString reason;
    const SongFile song = SongFile::open(file(QStringLiteral("tone.wav")), &reason);
    QVERIFY(sendSongMessage(ends[0], {SongRequest::Measure, 77, "body", song.fd()}));
    QVERIFY(sendSongMessage(ends[0], {SongRequest::Hello, 78, {}, -1}));
    SongMessage got;
    QCOMPARE(receiveSongMessage(ends[1], 16, &got), ReceiveResult::Received);
    QCOMPARE(got.kind, SongRequest::Measure);
    QCOMPARE(got.serial, 77u);
    QCOMPARE(got.body, QByteArray("body"));
    // The same open file, passed along: nothing is opened by name.
    QVERIFY(got.fd >= 0 && got.fd != song.fd());
    QVERIFY(sameFile(got.fd, song.fd()));
    ::close(got.fd);
    QCOMPARE(receiveSongMessage(ends[1], 16, &got), ReceiveResult::Received);
    QCOMPARE(got.kind, SongRequest::Hello);
    QCOMPARE(got.fd, -1);
    // Nothing more comes: a bound ends the wait; then the other side goes.
    QCOMPARE(receiveSongMessage(ends[1], 16, &got, std::chrono::steady_clock::now()), ReceiveResult::TimedOut);
    ::close(ends[0]);
    QCOMPARE(receiveSongMessage(ends[1], 16, &got), ReceiveResult::Closed);
    ::close(ends[1]);
}

void TestSongWorker::brokenMessagesEndTheTalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("maxBody");
    const QByteArray header = QByteArray("\4\0\0\0", 4) + QByteArray("\1\1\0\0", 4) + QByteArray(4, '\0');
    QTest::newRow("well formed") << header + "abcd" << 4u;
    QTest::newRow("longer than allowed") << header + "abcd" << 3u;
    QTest::newRow("another version") << QByteArray(header).replace(4, 1, "\2") + "abcd" << 4u;
    QTest::newRow("an unknown kind") << QByteArray(header).replace(5, 1, "\7") + "abcd" << 4u;
    QTest::newRow("flags set") << QByteArray(header).replace(6, 1, "\1") + "abcd" << 4u;
}

void TestSongWorker::brokenMessagesEndTheTalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, maxBody);
    int ends[2];
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    QCOMPARE(::write(ends[0], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    SongMessage got;
    const bool wellFormed = QByteArray(QTest::currentDataTag()) == "well formed";
    QCOMPARE(receiveSongMessage(ends[1], maxBody, &got),
             wellFormed ? ReceiveResult::Received : ReceiveResult::Broken);
    ::close(ends[0]);
    ::close(ends[1]);
}

void TestSongWorker::tagsRoundTrip()
{
    SongTags tags;
    tags.title = QStringLiteral("Tón");
    tags.artist = QStringLiteral("A");
    tags.trackNumber = 4;
    tags.lengthMs = 1234;
    tags.picture = "\xff\xd8 picture";
    tags.pictureMimeType = QStringLiteral("image/jpeg");
    tags.gains = {-6.5, 0.25, {}, 0.5};
    tags.problems << QStringLiteral("a problem");
    const std::optional<SongTags> back = decodeTags(encodeTags(tags));
    QVERIFY(back);
    QCOMPARE(back->title, tags.title);
    QCOMPARE(back->trackNumber, 4);
    QCOMPARE(back->lengthMs, 1234);
    QCOMPARE(back->picture, tags.picture);
    QVERIFY(back->gains == tags.gains);
    QCOMPARE(back->problems, tags.problems);
    // What no reader lets out is nonsense, whoever says it.
    QVERIFY(!decodeTags(encodeTags(tags) + "x"));
    QVERIFY(!decodeTags("rubbish"));
    tags.gains.trackGain = 60;
    QVERIFY(!decodeTags(encodeTags(tags)));
    const std::optional<MeasuredGain> gain = decodeGain(encodeGain({-3.5, 0.75}));
    QVERIFY(gain && gain->gainDb == -3.5 && gain->peak == 0.75);
    QVERIFY(!decodeGain(encodeGain({0, std::nan("")})));
}

void TestSongWorker::workerAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<SongRequest>("request");
    QTest::addColumn<SongOutcome>("outcome");
    QTest::newRow("tags") << "tone.wav" << SongRequest::Tags << SongOutcome::Done;
    QTest::newRow("check, a song") << "tone.wav" << SongRequest::Check << SongOutcome::Done;
    QTest::newRow("check, text") << "text.mp3" << SongRequest::Check << SongOutcome::Refused;
    QTest::newRow("measure, a song") << "tone.wav" << SongRequest::Measure << SongOutcome::Done;
    QTest::newRow("measure, text") << "text.mp3" << SongRequest::Measure << SongOutcome::Refused;
}

void TestSongWorker::workerAnswers()
{
    QFETCH(QString, name);
    QFETCH(SongRequest, request);
    QFETCH(SongOutcome, outcome);
    SongWorker worker;
    QString reason;
    const SongFile song = SongFile::open(file(name), &reason);
    const SongWorker::Reply reply = worker.ask(request, song.fd(), std::chrono::seconds(60));
    QCOMPARE(reply.result, SongWorker::Result::Done);
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(worker.starts(), 1);
    if (request == SongRequest::Tags)
        QVERIFY(decodeTags(reply.body));
    if (request == SongRequest::Measure && outcome == SongOutcome::Done) {
        // As measureLoudness in the player's process said (-15.01 LUFS).
        const std::optional<MeasuredGain> gain = decodeGain(reply.body);
        QVERIFY(gain);
        QVERIFY2(std::abs(gain->gainDb - (-18 + 15.01)) < 0.2, qPrintable(QString::number(gain->gainDb)));
    }
}

void TestSongWorker::songThatKillsTheWorkerIsRefused()
{
    const QByteArray killer = file(QStringLiteral("apefooter.mp3"));
    const QByteArray next = file(QStringLiteral("three.wav"));
    {
        SongChecker checker;
        const SongVerdict verdict = checked(checker, killer);
        QVERIFY(verdict.unreadable);
        QCOMPARE(checker.worker().deaths(), 1);
        // Started again, the next song is read and checked as any.
        const SongVerdict after = checked(checker, next);
        QVERIFY(!after.unreadable && after.checked && after.tags);
        QCOMPARE(checker.worker().starts(), 2);
    }
    // The player: checked ahead as the list is given, refused when it is
    // played; the next one plays.
    MediaPlayer media(GstEngine::Output::Silent);
    media.setLoudness(LoudnessSettings{});
    media.songFacts()->measureAhead({}, killer);
    QTRY_COMPARE_WITH_TIMEOUT(media.songFacts()->checker().worker().deaths(), 1, 30000);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(killer);
    media.play();
    QVERIFY(errors.wait(10000));
    QVERIFY2(errors.first().first().toString().endsWith(cannotBeRead()), qPrintable(errors.first().first().toString()));
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(next);
    media.play();
    QVERIFY(ends.wait(20000));
    QCOMPARE(errors.size(), 1);
}

void TestSongWorker::readsAreBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QString>("title");
    const TagReadLimits limits;
    // A header of 4 bytes a read: the reads end it, far before the music.
    QTest::newRow("64 MB of FLAC padding blocks") << "padding.flac" << limits.reads * 4 + (1 << 20) << "";
    // The tag is one read; of its frames only the first id3Frames are parsed.
    QTest::newRow("30 MB of empty ID3v2 frames") << "frames.mp3" << limits.blockBytes + (1 << 20) << "Before";
}

void TestSongWorker::readsAreBounded()
{
    QFETCH(QString, name);
    QFETCH(qint64, bound);
    QFETCH(QString, title);
    QString reason;
    const SongFile song = SongFile::open(file(name), &reason);
    const qint64 before = bytesRead();
    const SongTags tags = TagReader().read(song.fd());
    const qint64 read = bytesRead() - before;
    QVERIFY2(read <= bound, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    QCOMPARE(tags.title, title);
    QVERIFY(!title.isEmpty() || !tags.problems.isEmpty());
    // Frames beyond the bound are padding: none at all, no title.
    TagReadLimits noFrames;
    noFrames.id3Frames = 0;
    QVERIFY(TagReader(TagReader::Everything, noFrames).read(song.fd()).title.isEmpty());
}

void TestSongWorker::endlessFlacIsRefused()
{
    // GStreamer's FLAC parser walks the blocks itself: more than a song may
    // read before its first sample, or longer than a check may take.
    SongChecker checker;
    QVERIFY(checked(checker, file(QStringLiteral("padding.flac"))).unreadable);
    QVERIFY(!checked(checker, file(QStringLiteral("tone.wav"))).unreadable);
}

void TestSongWorker::missingWorkerCostsOnlyTags()
{
    const QString built = SongWorker::program();
    SongWorker::setProgram(m_dir.filePath(QStringLiteral("no-such-worker")));
    MediaPlayer media(GstEngine::Output::Capture);
    media.setLoudness(LoudnessSettings{});
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.songFacts()->measureAhead({}, file(QStringLiteral("tone.wav")));
    QTRY_VERIFY_WITH_TIMEOUT(media.songFacts()->checker().isGone(), 30000);
    media.setFileName(file(QStringLiteral("tone.wav")));
    media.play();
    QVERIFY(ends.wait(20000));
    SongWorker::setProgram(built);
    // All of it, as it is: no gain without a measure.
    QCOMPARE(media.engine().captured().size() / 2, qsizetype(Rate));
}

QTEST_GUILESS_MAIN(TestSongWorker)
#include "tst_songworker.moc"
