// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The real GStreamer component. A machine without a sound card plays into a
// clocked fake sink, so lengths and positions are still real time.
class TestGstEngine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test run, once per data row, while the object and its folder
    // live on from one test to the next.
    void init();
    void playsToItsEndOnce_data();
    void playsToItsEndOnce();
    void stopStopsWithoutEndOfMedia();
    void unplayableFileRaisesError_data();
    void unplayableFileRaisesError();
    void usableAfterError();
    void pipelineErrorIsLogged();
    void pictureIsNotAudio_data();
    void pictureIsNotAudio();
    void failureStaysReadable();
    void failureStaysWhileStopped();
    void longFailureFitsWithItsReason();
    void errorBelongsToItsOpening();
    void heardOnlyAfterHalfASecond_data();
    void heardOnlyAfterHalfASecond();
    void newNameStopsWhatPlays();
    void emptyNameLeavesPlaybackAlone();
    void faceButtonsPauseResumeAndStop();
    void aPauseBeforeTheOpeningPlaysTheNamedSong_data();
    void aPauseBeforeTheOpeningPlaysTheNamedSong();
    void aSeekBeforeTheOpeningIsWhereItBegins_data();
    void aSeekBeforeTheOpeningIsWhereItBegins();

private:
    QString wav(const QString &name, double seconds);
    // One folder for the whole run: files written by one test are still there for the next, so
    // tests that need different content use different names.
    QTemporaryDir m_dir;
};

void TestGstEngine::init()
{
    // Without a folder, file paths built from it would be meaningless, so a failure here skips the
    // test body.
    QVERIFY(m_dir.isValid());
}

// Returns the path of a WAV in the shared folder, writing it on first use. The name alone decides
// reuse: asking for a known name with another length gives back the earlier file with its earlier
// length, so each length needs its own name.
QString TestGstEngine::wav(const QString &name, double seconds)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        writeWav(path, seconds);
    return path;
}

void TestGstEngine::playsToItsEndOnce_data()
{
    QTest::addColumn<QString>("file");
    // 0.8 s leaves room for the checks below: about 100 ms to see it start and 200 ms to see it
    // move, well before the end.
    QTest::newRow("wav") << wav(QStringLiteral("short.wav"), 0.8);
    QTest::newRow("mp3") << QStringLiteral(FIXTURES_DIR "/tone.mp3");
}

void TestGstEngine::playsToItsEndOnce()
{
    QFETCH(QString, file);
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    // Spies are attached before play(), so a signal sent early is counted too.
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(QFile::encodeName(file));
    QCOMPARE(media.fileName(), QFile::encodeName(file));
    media.play();
    // Positions are in milliseconds. The macro keeps the event loop turning while it waits, which
    // playback needs to report anything.
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 100, 5000);
    const qint64 early = media.currentPosition();
    QTest::qWait(200);
    // A song that had already ended would be back at position 0 and fail here as well.
    QVERIFY2(media.currentPosition() > early, "position does not grow");
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 10000);
    // The count has just reached 1; the extra wait gives a second end-of-stream time to arrive,
    // which the repeated comparison would then catch.
    QTest::qWait(300);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
    // An engine that has dropped the length passes whatever the position; one that still knows it
    // must be back at the start.
    QVERIFY(media.engine().duration() == 0 || media.currentPosition() == 0);
}

void TestGstEngine::stopStopsWithoutEndOfMedia()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(wav(QStringLiteral("stop.wav"), 1.0)));
    media.play();
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 100, 5000);
    media.stop();
    // State and position are compared without turning the event loop, so stop() must have taken
    // effect by the time it returns.
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
    QCOMPARE(media.currentPosition(), qint64(0));
    QTest::qWait(1500); // past where the file would have ended
    QCOMPARE(ends.count(), 0);
}

void TestGstEngine::unplayableFileRaisesError_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: the file is not created
    QTest::newRow("missing") << QStringLiteral("missing.mp3") << QByteArray();
    QTest::newRow("text") << QStringLiteral("notes.mp3") << QByteArray("just some words, not audio\n").repeated(50);
    QTest::newRow("empty file") << QStringLiteral("empty.wav") << QByteArray("\0", 1).left(0);
    // The content is a marker, not bytes to write: the test makes a folder of that name instead.
    QTest::newRow("folder") << QStringLiteral("folder.mp3") << QByteArray("<dir>");
}

void TestGstEngine::unplayableFileRaisesError()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(file);
    // The row's tag, not its content, decides whether a file is written: "missing" and "empty
    // file" both carry empty content, but only the first leaves nothing on disk.
    if (content == "<dir>")
        QVERIFY(QDir(m_dir.path()).mkpath(file));
    else if (QTest::currentDataTag() != QLatin1String("missing"))
        QVERIFY(writeBytes(path, content));
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(QFile::encodeName(path));
    media.play();
    QCOMPARE(errors.count(), 0); // never from inside play()
    // The failure arrives through the event loop, which first turns here. It has to come exactly
    // once, so the count is compared again after a pause.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QTest::qWait(300);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(ends.count(), 0);
    const QString message = errors.first().first().toString();
    // The message has to name the file, so the user can tell which song of a list failed.
    QVERIFY2(message.contains(file), qPrintable(message));
    QCOMPARE(panel.message(), message);
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
}

void TestGstEngine::usableAfterError()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    // 4000 bytes of 'x' have no WAV header, so the content fails although the suffix looks right.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("bad.wav")), QByteArray(4000, 'x')));
    media.setFileName(QFile::encodeName(m_dir.filePath(QStringLiteral("bad.wav"))));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    // No stop() or reset comes between: naming the next file and playing it has to be enough to
    // recover from the error.
    media.setFileName(QFile::encodeName(wav(QStringLiteral("good.wav"), 0.5)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    QCOMPARE(errors.count(), 1);
}

void TestGstEngine::pipelineErrorIsLogged()
{
    // For a bug report: what GStreamer said, in full, under the engine's
    // category; the user's message stays short.
    QLoggingCategory::setFilterRules(QStringLiteral("musicplayer.engine.info=true"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.mp3"));
    QVERIFY(writeBytes(bad, QByteArray("just some words, not audio\n").repeated(50)));
    // An expected message that never comes fails the test, so this line is the real check on the
    // log and must stand before play(). The pattern asks for the file, the source, the error
    // domain, a numeric code and a non-empty debug part.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^error in .*bad\\.mp3 from .* domain "
                                                                      "gst-stream-error-quark code \\d+ : .* \\| debug: .+")));
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(QFile::encodeName(bad));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QVERIFY(!errors.first().first().toString().contains(QLatin1String("debug")));
    // Empty rules drop the filter set above, so later tests do not log the engine's info messages
    // because of it.
    QLoggingCategory::setFilterRules(QString());
}

void TestGstEngine::pictureIsNotAudio_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("gif") << QStringLiteral("gif");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
}

// A picture is told apart from audio without pulling in a video or picture
// decoder: libav would stay in memory for the rest of the run.
void TestGstEngine::pictureIsNotAudio()
{
    QFETCH(QString, format);
    const QString path = m_dir.filePath(QStringLiteral("cover.") + format);
    if (format == QLatin1String("gif")) {
        // Qt writes no GIF: a 2x2 one, byte for byte.
        QVERIFY(writeBytes(path, QByteArray::fromHex("47494638396102000200f00000ff000000000021f904000000000"
                                                     "02c00000000020002000002028451003b")));
    } else {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Qt picks the picture format from the suffix, so "cover.png" and "cover.jpg" get real PNG
        // and JPEG content.
        QVERIFY(picture.save(path));
    }
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(path));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    const QString message = errors.first().first().toString();
    QVERIFY2(message.contains(QLatin1String("not an audio file")), qPrintable(message));
    // On Linux this lists the libraries mapped into the running process. The tests share one
    // process, so libavcodec loaded by an earlier test would fail this one too.
    const QByteArray mapped = readBytes(QStringLiteral("/proc/self/maps"));
    // An unreadable list would be empty and let the next check pass without having looked at
    // anything.
    QVERIFY(!mapped.isEmpty());
    QVERIFY2(!mapped.contains("libavcodec"), "libav was loaded for a picture");
    // And the next song plays.
    media.setFileName(QFile::encodeName(wav(QStringLiteral("after.wav"), 0.5)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
}

void TestGstEngine::failureStaysReadable()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    panel.resize(300, 57);
    // A child label counts as visible only if its window is shown, and the notice's visibility is
    // checked below.
    panel.show();
    // The time has to outlast the wait for playing(), which comes only after about half a second
    // of sound, and end before the 3 s song does. 1500 ms fits between the two.
    panel.setNoticeMs(1500);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy playing(&media, &MediaComponent::playing);
    media.setFileName(QFile::encodeName(m_dir.filePath(QStringLiteral("gone.mp3"))));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    const QString failure = errors.first().first().toString();

    // The next song starts at once; the reason is still there to read.
    media.setFileName(QFile::encodeName(wav(QStringLiteral("next.wav"), 3.0)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(playing.count(), 1, 5000);
    QCOMPARE(panel.message(), failure);
    auto *notice = panel.findChild<QLabel *>(QStringLiteral("notice"));
    QVERIFY(notice && notice->isVisible());
    // The tooltip carries the message in full, whether or not the label had to shorten it.
    QCOMPARE(notice->toolTip(), failure);
    // It goes once the song has played a while.
    QTRY_VERIFY_WITH_TIMEOUT(panel.message().isEmpty(), 4000);
    QVERIFY(!notice->isVisible());
}

void TestGstEngine::failureStaysWhileStopped()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    panel.resize(300, 57);
    // The notice time is far shorter than the 500 ms wait below, so a notice that ran out by the
    // clock alone would be gone by then. With nothing playing it has to stay.
    panel.setNoticeMs(200);
    QSignalSpy errors(&media, &MediaComponent::error);
    media.setFileName(QFile::encodeName(m_dir.filePath(QStringLiteral("gone.mp3"))));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QTest::qWait(500);
    QCOMPARE(panel.message(), errors.first().first().toString());
}

void TestGstEngine::longFailureFitsWithItsReason()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    panel.resize(300, 57);
    panel.show();
    QSignalSpy errors(&media, &MediaComponent::error);
    // The name is too long for the small panel, so the label has to cut something. The checks
    // below say what: the name may lose letters, the reason may not.
    const QString name = QStringLiteral("A Very Long Song Title From A Very Long Album Name (Remastered Deluxe).mp3");
    media.setFileName(QFile::encodeName(m_dir.filePath(name)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    auto *notice = panel.findChild<QLabel *>(QStringLiteral("notice"));
    QVERIFY(notice);
    const QString full = errors.first().first().toString();
    QVERIFY(full.contains(name));
    QCOMPARE(notice->toolTip(), full);
    const QString shown = notice->text();
    // U+2026 is the ellipsis that marks the cut. Comparing with the full text proves that
    // something was really left out.
    QVERIFY2(shown != full && shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("The file was not found.")), qPrintable(shown));
    const QFontMetrics fm(notice->font());
    // Measures the text as wrapped at the label's own width. The height of 1000 only leaves room
    // to grow, so the result is the height the text needs, not the height it was given.
    const QRect used = fm.boundingRect(QRect(0, 0, notice->width(), 1000), Qt::TextWordWrap, shown);
    // Two short lines in the same font give the height limit, whatever font the machine uses.
    const QRect twoLines = fm.boundingRect(QRect(0, 0, notice->width(), 1000), Qt::TextWordWrap, QStringLiteral("x\nx"));
    QVERIFY(used.height() <= notice->height());
    QVERIFY(used.height() <= twoLines.height());
}

void TestGstEngine::errorBelongsToItsOpening()
{
    // A failure found before the pipeline starts is queued; a song started
    // before it is delivered must not take the blame.
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy playing(&media, &MediaComponent::playing);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(m_dir.filePath(QStringLiteral("missing.mp3"))));
    media.play();
    // The event loop has not turned since the first play(), so the failure of the missing file is
    // still waiting when the second song is named and started.
    media.setFileName(QFile::encodeName(wav(QStringLiteral("fine.wav"), 1.0)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    QCOMPARE(errors.count(), 0);
    // One second of sound is long enough to count as heard, so playing() is expected once, for the
    // second song alone.
    QCOMPARE(playing.count(), 1);
    QVERIFY(panel.message().isEmpty());
}

void TestGstEngine::newNameStopsWhatPlays()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(wav(QStringLiteral("first.wav"), 1.0)));
    media.play();
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 100, 5000);
    media.setFileName(QFile::encodeName(wav(QStringLiteral("second.wav"), 0.4)));
    // Naming another file stops the old one within the call itself; the event loop has not turned
    // in between.
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    // The first file had at most 0.9 s left when it was replaced, so its end would fall inside
    // this wait if it were still running.
    QTest::qWait(1000); // the first file's end never comes
    QCOMPARE(ends.count(), 1);
}

void TestGstEngine::emptyNameLeavesPlaybackAlone()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    media.setFileName(QFile::encodeName(wav(QStringLiteral("keep.wav"), 1.0)));
    media.play();
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 100, 5000);
    // An empty name clears fileName() but, unlike a real one, does not stop the song that plays.
    media.setFileName(QByteArray());
    QCOMPARE(media.fileName(), QByteArray());
    QCOMPARE(media.engine().state(), GstEngine::State::Playing);
    media.play(); // nothing is named: nothing new starts
    QCOMPARE(media.engine().state(), GstEngine::State::Playing);
}

void TestGstEngine::faceButtonsPauseResumeAndStop()
{
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    auto *playPause = panel.findChild<QToolButton *>(QStringLiteral("playPause"));
    auto *stop = panel.findChild<QToolButton *>(QStringLiteral("stopButton"));
    auto *time = panel.findChild<QLabel *>(QStringLiteral("time"));
    // The buttons and the label are looked up by object name; renaming one in the panel gives a
    // null pointer here.
    QVERIFY(playPause && stop && time);
    playPause->click(); // nothing named yet: nothing plays
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
    media.setFileName(QFile::encodeName(wav(QStringLiteral("face.wav"), 2.0)));
    playPause->click();
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 200, 5000);
    // The total is shown as minutes and seconds, so the 2.0 s file reads "0:02".
    QTRY_VERIFY_WITH_TIMEOUT(time->text().endsWith(QStringLiteral("/ 0:02")), 5000);
    playPause->click();
    QCOMPARE(media.engine().state(), GstEngine::State::Paused);
    const qint64 held = media.currentPosition();
    QTest::qWait(300);
    // A running song would have moved on by about 300 ms. The 50 ms of slack allow for the
    // position settling after the pause.
    QVERIFY(qAbs(media.currentPosition() - held) < 50);
    playPause->click();
    QCOMPARE(media.engine().state(), GstEngine::State::Playing);
    // The same button now resumes, and the position has to grow beyond where it was held.
    QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > held + 100, 5000);
    stop->click();
    QCOMPARE(media.engine().state(), GstEngine::State::Stopped);
    QCOMPARE(media.currentPosition(), qint64(0));
}

void TestGstEngine::heardOnlyAfterHalfASecond_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("heard");
    QTest::newRow("header alone") << 0.0 << false;
    // One frame at 8000 frames a second: there is sound in the file, but far too little to count.
    QTest::newRow("one sample") << 1.0 / 8000 << false;
    QTest::newRow("a fifth of a second") << 0.2 << false;
    // The song passes half a second but ends shortly after, so its end must not swallow the
    // playing() that is due.
    QTest::newRow("0.6 s, ending between checks") << 0.6 << true;
    QTest::newRow("a second") << 1.0 << true;
}

void TestGstEngine::heardOnlyAfterHalfASecond()
{
    QFETCH(double, seconds);
    QFETCH(bool, heard);
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy playing(&media, &MediaComponent::playing);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    // Two separate spies give counts but not which signal came first, so both signals also write
    // into one list.
    QList<QString> order;
    connect(&media, &MediaComponent::playing, this, [&] { order << QStringLiteral("playing"); });
    connect(&media, &MediaComponent::endOfStream, this, [&] { order << QStringLiteral("end"); });
    // The length goes into the name, as in "len0.2.wav", because wav() would otherwise hand back
    // the file of an earlier row.
    media.setFileName(QFile::encodeName(wav(QStringLiteral("len%1.wav").arg(seconds), seconds)));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    QCOMPARE(playing.count(), heard ? 1 : 0);
    // The end has to come last: a playing() sent after it would be the final entry. For the short
    // rows "end" is the only entry.
    QCOMPARE(order.last(), QStringLiteral("end"));
}

void TestGstEngine::aPauseBeforeTheOpeningPlaysTheNamedSong_data()
{
    QTest::addColumn<bool>("resumeAtOnce");
    QTest::newRow("paused, then resumed later") << false;
    QTest::newRow("paused and resumed before the opening") << true;
}

void TestGstEngine::aPauseBeforeTheOpeningPlaysTheNamedSong()
{
    // The song before is let go as the next is named; a file opened in that
    // gap may take the number of its descriptor. A pause before the next
    // song is opened must not make the pipeline read whatever that is now.
    QFETCH(bool, resumeAtOnce);
    constexpr int Rate = 8000;
    const QString before = m_dir.filePath(QStringLiteral("before.wav"));
    const QString named = m_dir.filePath(QStringLiteral("named.wav"));
    const QString other = m_dir.filePath(QStringLiteral("other.wav"));
    // Three different lengths, 8000, 4000 and 24000 frames, so the number of captured samples
    // tells which file was read.
    QVERIFY(writeWavFrames(before, Rate, Rate) && writeWavFrames(named, Rate / 2, Rate)
            && writeWavFrames(other, 3 * Rate, Rate));
    // The engine is used directly, and its captured sound can be counted sample by sample
    // afterwards.
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy playing(&engine, &GstEngine::playing);
    engine.setFile(QFile::encodeName(before));
    engine.play();
    QVERIFY(playing.wait(10000));
    engine.setFile(QFile::encodeName(named));
    // POSIX hands out the lowest free descriptor number, so opening a file right after the old
    // song is let go is the likeliest way to get that song's number. Moving this line would lose
    // the case under test.
    const int stranger = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(stranger >= 0);
    // Two bytes make one 16-bit sample. What the first song left in the capture is counted now and
    // subtracted at the end.
    const qsizetype heardBefore = engine.captured().size() / 2;
    // Created only after the first song has been replaced, so these spies count signals from here
    // on.
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    QSignalSpy errors(&engine, &GstEngine::error);
    engine.play();
    // Follows play() with no turn of the event loop, so the pause is asked for before the file is
    // opened.
    engine.pause();
    QCOMPARE(engine.state(), GstEngine::State::Paused);
    if (resumeAtOnce) {
        engine.play();
    } else {
        QTest::qWait(300); // the opening happens meanwhile, paused
        QCOMPARE(engine.state(), GstEngine::State::Paused);
        engine.play();
    }
    QVERIFY(ends.wait(10000));
    ::close(stranger);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(engine.file(), QFile::encodeName(named));
    // What was heard after the naming is the named song, whole, and nothing else.
    QCOMPARE(engine.captured().size() / 2 - heardBefore, qsizetype(Rate / 2));
}

void TestGstEngine::aSeekBeforeTheOpeningIsWhereItBegins_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("againOnceOpened"); // a second seek once it is open, before it begins
    QTest::newRow("played") << false << false;
    QTest::newRow("paused") << true << false;
    QTest::newRow("paused, sought again") << true << true;
}

void TestGstEngine::aSeekBeforeTheOpeningIsWhereItBegins()
{
    // A start that goes on where the last run was: nothing of the song
    // before its place is heard, held paused or playing.
    QFETCH(bool, paused);
    QFETCH(bool, againOnceOpened);
    constexpr int Rate = 8000;
    // The first sample has this value and each following one is higher by one, so a sample's value
    // tells its place. The last of the 24000 is 24099, which still fits in 16 bits.
    constexpr int First = 100;
    const QString song = m_dir.filePath(QStringLiteral("counting.wav"));
    QVERIFY(writeCountingWav(song, 3 * Rate, Rate, First));
    GstEngine engine(GstEngine::Output::Capture);
    QSignalSpy ends(&engine, &GstEngine::endOfStream);
    engine.setFile(QFile::encodeName(song));
    engine.play();
    if (paused)
        engine.pause();
    // Asked before the event loop has turned, so the file is not open yet and the engine has to
    // keep the place until it is.
    engine.seek(1000);
    // Where it is going, from the moment it is asked.
    QCOMPARE(engine.position(), qint64(1000));
    qint64 at = 1000;
    if (againOnceOpened) {
        // The length becomes known once the file is open, so this signal marks the moment from
        // which the second seek goes to an open pipeline.
        QSignalSpy lengths(&engine, &GstEngine::durationChanged);
        QVERIFY(lengths.wait(10000)); // it is open
        // Stores the new place as well as seeking to it, so the expectations below follow the last
        // seek.
        engine.seek(at = 1500);
    }
    if (paused) {
        // While paused the position has to settle on exactly the place asked for, with no sound
        // played past it.
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() == at, 10000);
        QCOMPARE(engine.state(), GstEngine::State::Paused);
        engine.play();
    }
    QVERIFY(ends.wait(10000));
    const QByteArray captured = engine.captured();
    // Guards the read of the first sample below, which needs at least two bytes.
    QVERIFY(captured.size() >= 2);
    const auto *samples = reinterpret_cast<const qint16 *>(captured.constData());
    // Seeking to 1000 ms skips 8000 samples, so the first one heard is 100 + 8000 = 8100; for 1500
    // ms it is 12100. A lower value means sound from before the place was let through.
    QCOMPARE(int(samples[0]), First + int(at * Rate / 1000));
    // What is left of 24000 samples: 16000 after a seek to 1000 ms, 12000 after one to 1500 ms.
    // More would mean something was heard twice, fewer that the tail was lost.
    QCOMPARE(captured.size() / 2, qsizetype(3 * Rate - at * Rate / 1000));
}

// This main creates the application object that the panels, labels and buttons need, as well as
// the event loop the waits rely on.
QTEST_MAIN(TestGstEngine)
#include "tst_gstengine.moc"
