// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "app/player.h"
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "playback/playbackcontroller.h"
#include "playlist/playliststore.h"
#include "statuslog.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

// Songs following each other through the real GStreamer component.
class TestPlaybackGst : public QObject
{
    Q_OBJECT
private slots:
    void songsFollowInOrderAndWrap();
    void brokenSongsStopAfterFailuresInARow();
    void songsThatEndAtOnceStopToo();
    void aPipeInASongsPlaceIsRefused();
    void shortSongsFollowWithNoRestart();
};

// Three short songs are played until a fourth start is heard. That start has to be the first song
// again, which shows the wrap at the end of the list.
void TestPlaybackGst::songsFollowInOrderAndWrap()
{
    QTemporaryDir dir;
    QByteArray list;
    for (const char *name : {"one.wav", "two.wav", "three.wav"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeWav(path, 0.7)); // long enough to be heard
        list += QFile::encodeName(path) + "\r\n";
    }
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), list));
    // Player takes ownership below. The plain pointer stays usable for the signals as long as
    // player lives.
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), dir.path());
    MainWindow window(player);
    QStringList started;
    // The name is read at the moment of the signal, since fileName() changes with the next song.
    connect(media, &MediaComponent::playing, this,
            [&] { started << QString::fromUtf8(media->fileName()).section(QLatin1Char('/'), -1); });
    QSignalSpy errors(media, &MediaComponent::error);
    window.session()->selectRow(0);
    window.playback()->startSong(PlaybackController::Caller::DoubleClick);
    // Waits by running the event loop, which the component needs for its signals. More than four
    // starts may have arrived by then, so the comparison takes the first four.
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 4, 15000);
    media->stop();
    QCOMPARE(started.mid(0, 4), (QStringList{"one.wav", "two.wav", "three.wav", "one.wav"}));
    QCOMPARE(errors.count(), 0);
}

void TestPlaybackGst::brokenSongsStopAfterFailuresInARow()
{
    QTemporaryDir dir;
    QByteArray list;
    // Four files that cannot be decoded and one that does not exist: both kinds must add to the
    // same count, or five would not be reached in one round.
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QStringLiteral("broken%1.mp3").arg(i));
        QVERIFY(writeBytes(path, QByteArray("this is not audio at all\n").repeated(40)));
        list += QFile::encodeName(path) + "\r\n";
    }
    list += QFile::encodeName(dir.filePath(QStringLiteral("missing.wav"))) + "\r\n";
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), list));
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), dir.path());
    MainWindow window(player);
    MediaPanel *panel = window.mediaPanel();
    QSignalSpy errors(media, &MediaComponent::error);
    QSignalSpy messages(window.playback(), &PlaybackController::message);
    window.session()->selectRow(0);
    window.playback()->startSong(PlaybackController::Caller::DoubleClick);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 15000);
    // The stop has to last. A late start or a second message would arrive during this second and
    // change the counts below.
    QTest::qWait(1000);
    QCOMPARE(errors.count(), 5); // min(10, 5) failures, then nothing more
    QCOMPARE(messages.count(), 1);
    QCOMPARE(media->engine().state(), GstEngine::State::Stopped);
    QVERIFY(!panel->message().isEmpty());
}

void TestPlaybackGst::songsThatEndAtOnceStopToo()
{
    // They open and end without a sound: were they played, the list would
    // go round and round, a hundred starts a second.
    QTemporaryDir dir;
    QByteArray list;
    // Twelve entries are more than the cap of ten failures, so the cap ends this and not a
    // completed round of the list.
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QStringLiteral("empty%1.wav").arg(i));
        QVERIFY(writeWav(path, i % 2 ? 1.0 / 8000 : 0.0)); // one sample, or the header alone
        list += QFile::encodeName(path) + "\r\n";
    }
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), list));
    auto *media = new MediaPlayer(GstEngine::Output::Silent);
    Player player(std::unique_ptr<MediaComponent>(media), dir.path());
    MainWindow window(player);
    int starts = 0;
    // Counts how often the engine enters Playing; the comparison adds 1 or 0.
    connect(&media->engine(), &GstEngine::stateChanged, this, [&](GstEngine::State s) {
        starts += s == GstEngine::State::Playing;
    });
    QSignalSpy messages(window.playback(), &PlaybackController::message);
    window.session()->selectRow(0);
    window.playback()->startSong(PlaybackController::Caller::DoubleClick);
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 15000);
    QVERIFY2(messages.first().first().toString().startsWith(QStringLiteral("10 songs")),
             qPrintable(messages.first().first().toString()));
    // At most ten and not exactly ten: what matters is that the number is bounded here and does
    // not grow during the wait.
    const int stoppedAt = starts;
    QVERIFY(stoppedAt <= 10);
    QTest::qWait(1000);
    QCOMPARE(starts, stoppedAt); // nothing more starts
    QCOMPARE(messages.count(), 1);
    QCOMPARE(media->engine().state(), GstEngine::State::Stopped);
}

void TestPlaybackGst::aPipeInASongsPlaceIsRefused()
{
    // A pipe with no writer: opened as a file is opened, it would never
    // answer. It is refused where it is opened, and the next song follows.
    QTemporaryDir dir;
    QByteArray list;
    for (const char *name : {"a.wav", "b.wav", "c.wav"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // b.wav becomes a named pipe between two good songs, so a song that follows the refusal
        // can be told from one that came before it.
        if (QByteArray(name) == "b.wav")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(writeWav(path, 0.7));
        list += QFile::encodeName(path) + "\r\n";
    }
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), list));
    // This test has no MainWindow: Player brings its own session and playback control.
    Player player(std::make_unique<MediaPlayer>(GstEngine::Output::Silent), dir.path());
    MediaComponent &media = player.media();
    QStringList heard;
    connect(&media, &MediaComponent::playing, this,
            [&] { heard << QString::fromUtf8(media.fileName()).section(QLatin1Char('/'), -1); });
    StatusLog failures(media);
    // No window loads the list here, so it is read by hand. This has to come after the file is
    // written and before a row is selected.
    player.session().reload(false);
    player.session().selectRow(0);
    player.playback().startSong(PlaybackController::Caller::DoubleClick);
    // If the pipe blocked the component, a.wav would be the last song heard and this wait would
    // run out.
    QTRY_VERIFY_WITH_TIMEOUT(heard.size() >= 2, 15000);
    media.stop();
    QCOMPARE(heard.mid(0, 2), (QStringList{"a.wav", "c.wav"}));
    // The pipe is refused once, with no second try, and the message names the file.
    QCOMPARE(failures.failures.count(), 1);
    QVERIFY2(failures.failures.first().contains(QStringLiteral("b.wav: This is not an audio file.")),
             qPrintable(failures.failures.first()));
}

void TestPlaybackGst::shortSongsFollowWithNoRestart()
{
    // Songs just long enough to be heard, each read ahead as the one before
    // ends: what the list names follows with no new start, round the list.
    QTemporaryDir dir;
    QByteArray list;
    const int songs = 12;
    for (int i = 0; i < songs; ++i) {
        // The number is padded to two digits, so the names run from short00.wav to short11.wav.
        const QString path = dir.filePath(QStringLiteral("short%1.wav").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(writeWav(path, 0.55));
        list += QFile::encodeName(path) + "\r\n";
    }
    QVERIFY(writeBytes(PlaylistStore(dir.path()).filePath(), list));
    auto owned = std::make_unique<MediaPlayer>(GstEngine::Output::Capture);
    // Taken before the move into Player, after which owned is null.
    MediaPlayer *media = owned.get();
    Player player(std::move(owned), dir.path());
    int opened = 0;
    // Counts entries into Playing. A change without a gap does not leave that state, so the count
    // stays at 1 however many songs follow.
    connect(&media->engine(), &GstEngine::stateChanged, this, [&](GstEngine::State state) {
        opened += state == GstEngine::State::Playing;
    });
    // songStarted comes for songs that follow without a gap as well, so it counts songs where the
    // engine's state counts starts.
    QSignalSpy started(&player.playback(), &PlaybackController::songStarted);
    player.session().reload(false);
    player.session().selectRow(0);
    player.playback().startSong(PlaybackController::Caller::DoubleClick);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= songs + 1, 20000); // round the list and back to its first
    media->stop();
    QCOMPARE(opened, 1);
    // Entry 12 is the thirteenth start. It names the same file as entry 0, so the list went round
    // without skipping or doubling a song.
    QCOMPARE(started.at(songs).first().toByteArray(), started.first().first().toByteArray());
}

QTEST_MAIN(TestPlaybackGst)
#include "tst_playback_gst.moc"
