// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// GStreamer here sees only the plugins a WAV needs, and no sound device
// plugin at all: the automatic output then has nowhere to play, as on a
// machine with no sound server and no sound card.
class TestNoSoundOutput : public QObject
{
    Q_OBJECT
private slots:
    void automaticOutputSaysItIsSilent();
    void chosenSilenceSaysNothing();

private:
    QTemporaryDir m_dir;
};

void TestNoSoundOutput::automaticOutputSaysItIsSilent()
{
    const QString song = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav(song, 1.0));
    MediaPlayer media(GstEngine::Output::Automatic);
    MediaPanel panel(media);
    QSignalSpy silent(&media.engine(), &GstEngine::noSoundOutput);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    for (int round = 1; round <= 2; ++round) {
        media.setFileName(QFile::encodeName(song));
        media.play();
        QTRY_COMPARE_WITH_TIMEOUT(silent.count(), round, 5000);
        QCOMPARE(panel.message(), QStringLiteral("No sound output: playing silently"));
        QCOMPARE(panel.status(), QStringLiteral("No sound"));
        // Timing still works: the song takes its time and ends once.
        QTRY_VERIFY_WITH_TIMEOUT(media.currentPosition() > 200, 5000);
        QCOMPARE(ends.count(), round - 1);
        QTRY_COMPARE_WITH_TIMEOUT(ends.count(), round, 5000);
    }
    QCOMPARE(silent.count(), 2); // once for each song
    QCOMPARE(errors.count(), 0);
}

void TestNoSoundOutput::chosenSilenceSaysNothing()
{
    const QString song = m_dir.filePath(QStringLiteral("quiet.wav"));
    QVERIFY(writeWav(song, 0.5));
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy silent(&media.engine(), &GstEngine::noSoundOutput);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QFile::encodeName(song));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(panel.status(), QStringLiteral("Playing"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
    QCOMPARE(silent.count(), 0);
    QVERIFY(panel.message().isEmpty());
}

int main(int argc, char *argv[])
{
    // Before GStreamer starts: a plugin folder of our own and a registry of its own.
    QTemporaryDir plugins;
    if (!plugins.isValid())
        return 1;
    for (const char *name : {"coreelements", "playback", "typefindfunctions", "wavparse", "audioconvert",
                             "audioresample", "volume", "autodetect"}) {
        const QString file = QStringLiteral("libgst%1.so").arg(QLatin1String(name));
        if (!QFile::link(QStringLiteral(GST_PLUGINS_DIR "/") + file, plugins.filePath(file)))
            return 1;
    }
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", QFile::encodeName(plugins.path()));
    qputenv("GST_PLUGIN_PATH_1_0", "");
    qputenv("GST_REGISTRY_1_0", QFile::encodeName(plugins.filePath(QStringLiteral("registry.bin"))));
    QApplication app(argc, argv);
    TestNoSoundOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nosoundoutput.moc"
