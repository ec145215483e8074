// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"
#include "playback/mediapanel.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A MIDI file on a machine with no General MIDI sound bank: a clear message
// at once, never a hang. The bank folder is hidden in a mount namespace of
// this process's own, which needs root.
class TestNoSoundBank : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void midiWithoutBankIsToldPlainly();

private:
    QTemporaryDir m_empty;
    bool m_hidden = false;
};

void TestNoSoundBank::initTestCase()
{
    const char *banks = "/usr/share/sounds/sf2";
    if (::access(banks, F_OK) != 0) {
        m_hidden = true; // there is none to hide
        return;
    }
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
        || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(QFile::encodeName(m_empty.path()).constData(), banks, nullptr, MS_BIND, nullptr) != 0)
        QSKIP("needs root to hide the sound banks");
    m_hidden = true;
}

void TestNoSoundBank::midiWithoutBankIsToldPlainly()
{
    QVERIFY(m_hidden);
    MediaPlayer media(GstEngine::Output::Silent);
    MediaPanel panel(media);
    QSignalSpy errors(&media, &MediaComponent::error);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(QByteArrayLiteral(FIXTURES_DIR "/formats/notes.mid"));
    media.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    const QString text = errors.first().first().toString();
    QVERIFY2(text.contains(QStringLiteral("No General MIDI sound bank")), qPrintable(text));
    QCOMPARE(ends.count(), 0);
    QCOMPARE(panel.message(), text);
}

QTEST_MAIN(TestNoSoundBank)
#include "tst_nosoundbank.moc"
