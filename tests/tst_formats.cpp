// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// One small file of every kind the Open dialog and the folder scan offer,
// through the real engine and a silent clocked output: each plays to its end.
class TestFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plays_data();
    void plays();

private:
    QTemporaryDir m_dir;
};

void TestFormats::initTestCase()
{
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("tone.wav")), 1.0));
    // A list of two kinds, one of them by a relative path.
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("two.m3u")),
                       "#EXTM3U\ntone.wav\n" FIXTURES_DIR "/formats/tone.snd\n"));
}

void TestFormats::plays_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("seconds"); // how long it lasts, roughly
    QTest::newRow("wav") << m_dir.filePath(QStringLiteral("tone.wav")) << 1.0;
    QTest::newRow("mp1") << QStringLiteral(FIXTURES_DIR "/formats/silence.mp1") << 1.2;
    QTest::newRow("mp2") << QStringLiteral(FIXTURES_DIR "/formats/tone.mp2") << 1.0;
    QTest::newRow("mp3") << QStringLiteral(FIXTURES_DIR "/tone.mp3") << 3.0;
    QTest::newRow("voc") << QStringLiteral(FIXTURES_DIR "/formats/tone.voc") << 1.0;
    QTest::newRow("wma") << QStringLiteral(FIXTURES_DIR "/formats/tone.wma") << 1.0;
    QTest::newRow("mid") << QStringLiteral(FIXTURES_DIR "/formats/notes.mid") << 1.5;
    QTest::newRow("snd") << QStringLiteral(FIXTURES_DIR "/formats/tone.snd") << 1.0;
    QTest::newRow("m3u") << m_dir.filePath(QStringLiteral("two.m3u")) << 2.0;
}

void TestFormats::plays()
{
    QFETCH(QString, file);
    QFETCH(double, seconds);
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy heard(&media, &MediaComponent::playing);
    QElapsedTimer took;
    took.start();
    media.setFileName(QFile::encodeName(file));
    media.play();
    QTRY_VERIFY_WITH_TIMEOUT(ends.count() == 1 || errors.count() > 0, 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
    QVERIFY(heard.count() >= 1); // half a second of it was heard: real sound, not an empty end
    QVERIFY2(took.elapsed() >= seconds * 1000 * 0.7, qPrintable(QString::number(took.elapsed()))); // in real time
}

QTEST_MAIN(TestFormats)
#include "tst_formats.moc"
