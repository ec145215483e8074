// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakemediacomponent.h"
#include "playback/mediapanel.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QTest>

// The panel on a fake component: what it shows of the component's status
// as it changes.
class TestMediaPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aSongBegunIsNamedInTheToolTip();
    void aListEntryIsOnShowUnlessAFailureIs();
    void aFailureIsOnShow();
    void noSoundOutputIsOnShowUntilItIsBack();
    void aNewSongIsNoReturnOfTheOutput();
    void aStreamShowsItsBufferAndItsWayBack_data();
    void aStreamShowsItsBufferAndItsWayBack();
    void anActivityStandsInForTheState();

private:
    PlaybackStatus begun(const QByteArray &song, int entry = 0, int count = 0, const QByteArray &list = {});
    QString toolTip() const { return m_panel->findChild<QLabel *>(QStringLiteral("status"))->toolTip(); }
    std::unique_ptr<FakeMediaComponent> m_media;
    std::unique_ptr<MediaPanel> m_panel;
};

void TestMediaPanel::init()
{
    m_media = std::make_unique<FakeMediaComponent>();
    m_panel = std::make_unique<MediaPanel>(*m_media);
    m_panel->resize(600, 57);
}

void TestMediaPanel::cleanup()
{
    m_panel.reset();
    m_media.reset();
}

PlaybackStatus TestMediaPanel::begun(const QByteArray &song, int entry, int count, const QByteArray &list)
{
    PlaybackStatus status = m_media->status();
    status.song = song;
    ++status.begun;
    status.listEntry = entry;
    status.listCount = count;
    status.list = list;
    status.silent = false;
    status.failure.clear();
    status.failedTitle.clear();
    return status;
}

void TestMediaPanel::aSongBegunIsNamedInTheToolTip()
{
    m_media->setStatus(begun("/m/a.mp3"));
    QCOMPARE(toolTip(), QStringLiteral("/m/a.mp3"));
    m_media->setStatus(begun("/m/b.mp3"));
    QCOMPARE(toolTip(), QStringLiteral("/m/b.mp3"));
    QVERIFY(m_panel->message().isEmpty());
    // A station by its URL, without the user name and password in it.
    m_media->setStatus(begun("http://me:secret@radio.example:8000/live"));
    QCOMPARE(toolTip(), QStringLiteral("http://radio.example:8000/live"));
}

void TestMediaPanel::aListEntryIsOnShowUnlessAFailureIs()
{
    m_media->setStatus(begun("/m/list.m3u"));
    QCOMPARE(toolTip(), QStringLiteral("/m/list.m3u"));
    m_media->setStatus(begun("/m/one.wav", 1, 3, "/m/list.m3u"));
    QCOMPARE(m_panel->message(), QStringLiteral("one.wav (1 of 3 in list.m3u)"));
    QCOMPARE(toolTip(), QStringLiteral("/m/one.wav"));

    // The next entry fails, and the one after begins while the reason is on show.
    PlaybackStatus failed = m_media->status();
    failed.failure = QStringLiteral("Cannot play two.wav: gone");
    failed.failedTitle = QStringLiteral("two.wav");
    m_media->setStatus(begun("/m/two.wav", 2, 3, "/m/list.m3u"));
    m_media->setStatus(failed);
    m_media->setStatus(begun("/m/three.wav", 3, 3, "/m/list.m3u"));
    QCOMPARE(m_panel->message(), QStringLiteral("Cannot play two.wav: gone"));
    QCOMPARE(toolTip(), QStringLiteral("/m/three.wav"));
}

void TestMediaPanel::aFailureIsOnShow()
{
    m_media->setStatus(begun("/m/a.mp3"));
    PlaybackStatus failed = m_media->status();
    failed.failure = QStringLiteral("Cannot play a.mp3: broken");
    failed.failedTitle = QStringLiteral("a.mp3");
    m_media->setStatus(failed);
    QCOMPARE(m_panel->message(), failed.failure);
    QCOMPARE(m_panel->status(), QStringLiteral("Error"));
    // Told again for the same song begun again: on show again.
    m_panel->findChild<QToolButton *>(QStringLiteral("stopButton"))->click();
    QVERIFY(m_panel->message().isEmpty());
    m_media->setStatus(begun("/m/a.mp3"));
    failed.begun = m_media->status().begun;
    m_media->setStatus(failed);
    QCOMPARE(m_panel->message(), failed.failure);
}

void TestMediaPanel::noSoundOutputIsOnShowUntilItIsBack()
{
    m_media->setStatus(begun("/m/a.mp3"));
    m_media->play();
    QCOMPARE(m_panel->status(), QStringLiteral("Playing"));
    PlaybackStatus silent = m_media->status();
    silent.silent = true;
    m_media->setStatus(silent);
    QCOMPARE(m_panel->status(), QStringLiteral("No sound"));
    QCOMPARE(m_panel->message(), QStringLiteral("No sound output: playing silently"));
    m_media->pause();
    m_media->play();
    QCOMPARE(m_panel->status(), QStringLiteral("No sound"));
    silent.silent = false;
    m_media->setStatus(silent);
    QCOMPARE(m_panel->status(), QStringLiteral("Playing"));
    QVERIFY(m_panel->message().isEmpty());
}

void TestMediaPanel::aNewSongIsNoReturnOfTheOutput()
{
    // A song begun tries the output anew: until it says, the notice stays.
    m_media->setStatus(begun("/m/a.mp3"));
    m_media->play();
    PlaybackStatus silent = m_media->status();
    silent.silent = true;
    m_media->setStatus(silent);
    m_media->setStatus(begun("/m/b.mp3"));
    QCOMPARE(m_panel->message(), QStringLiteral("No sound output: playing silently"));
    QCOMPARE(toolTip(), QStringLiteral("/m/b.mp3"));
}

void TestMediaPanel::aStreamShowsItsBufferAndItsWayBack_data()
{
    QTest::addColumn<int>("buffering");
    QTest::addColumn<bool>("reconnecting");
    QTest::addColumn<QString>("shown");
    QTest::newRow("filling") << 40 << false << QStringLiteral("Buffering 40 %");
    QTest::newRow("broke") << -1 << true << QStringLiteral("Reconnecting…");
    QTest::newRow("broke while filling") << 40 << true << QStringLiteral("Reconnecting…");
    QTest::newRow("playing") << -1 << false << QStringLiteral("Playing");
}

void TestMediaPanel::aStreamShowsItsBufferAndItsWayBack()
{
    QFETCH(int, buffering);
    QFETCH(bool, reconnecting);
    QFETCH(QString, shown);
    m_media->setFileName("http://radio.example/live");
    m_media->play();
    PlaybackStatus status = begun("http://radio.example/live");
    status.buffering = 10;
    m_media->setStatus(status);
    status.buffering = buffering;
    status.reconnecting = reconnecting;
    m_media->setStatus(status);
    QCOMPARE(m_panel->status(), shown);
    // A stream has no length: only its elapsed time is on show.
    QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("time"))->text(), QStringLiteral("0:00"));
}

void TestMediaPanel::anActivityStandsInForTheState()
{
    auto *line = m_panel->findChild<QLabel *>(QStringLiteral("status"));
    QCOMPARE(line->text(), QStringLiteral("Stopped"));
    m_panel->showActivity(QStringLiteral("Tags 40%"));
    QCOMPARE(line->text(), QStringLiteral("Tags 40%"));
    m_media->play(); // the state changes meanwhile: the activity stays on show
    QCOMPARE(line->text(), QStringLiteral("Tags 40%"));
    QCOMPARE(m_panel->status(), QStringLiteral("Playing"));
    m_panel->showActivity(QString());
    QCOMPARE(line->text(), QStringLiteral("Playing"));
}

QTEST_MAIN(TestMediaPanel)
#include "tst_mediapanel.moc"
