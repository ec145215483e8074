// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/soundoutputchoice.h"

#include <QSignalSpy>
#include <QTest>

// Which output plays as the server's outputs come and go, on device lists of
// the test's own.
class TestSoundOutputChoice : public QObject
{
    Q_OBJECT
private slots:
    void followsTheServer_data();
    void followsTheServer();
    void aChoiceAppliesAtOnce();
    void theFirstListAppliesAtOnce();
};

namespace {

const SoundOutputDevice First{QStringLiteral("First"), "one"};
const SoundOutputDevice Second{QStringLiteral("Second"), "two"};

// Each step: the devices the server has now; what the choice then does.
struct Step
{
    QList<SoundOutputDevice> devices;
    QByteArray playsOn;
    QString switched; // "next:<name>" for a switch at the next song, empty for none
    bool told = false; // the panel is told the chosen one is gone
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

void TestSoundOutputChoice::followsTheServer_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("the default, whatever comes and goes")
        << QString() << QList<Step>{{{First, Second}, "", "", false}, {{First}, "", "", false}};
    QTest::newRow("chosen and there") << QStringLiteral("Second")
                                      << QList<Step>{{{First, Second}, "two", "next:two", false},
                                                     {{Second, First}, "two", "", false}};
    QTest::newRow("gone, said once, back at the next song")
        << QStringLiteral("Second")
        << QList<Step>{{{First, Second}, "two", "next:two", false},
                       {{First}, "", "next:", true},
                       {{First}, "", "", false},
                       {{}, "", "", false},
                       {{First, Second}, "two", "next:two", false},
                       {{First}, "", "next:", true}};
    QTest::newRow("never there") << QStringLiteral("Third")
                                 << QList<Step>{{{First, Second}, "", "", false}, {{First}, "", "", false}};
    QTest::newRow("the same output by another name")
        << QStringLiteral("Second")
        << QList<Step>{{{Second}, "two", "next:two", false},
                       {{{QStringLiteral("Second"), "two.2"}}, "two.2", "next:two.2", false}};
}

void TestSoundOutputChoice::followsTheServer()
{
    QFETCH(QString, chosen);
    QFETCH(QList<Step>, steps);
    SoundOutputChoice choice;
    choice.choose(chosen);
    // The server's outputs as they were when the player began to watch them: none.
    choice.setDevices({});
    QSignalSpy now(&choice, &SoundOutputChoice::switchNow);
    QSignalSpy next(&choice, &SoundOutputChoice::switchAtNextSong);
    QSignalSpy gone(&choice, &SoundOutputChoice::chosenGone);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        choice.setDevices(step.devices);
        QCOMPARE(choice.deviceName(), step.playsOn);
        QCOMPARE(now.count(), 0);
        const QString switched = next.isEmpty() ? QString() : QLatin1String("next:") + next.takeFirst().at(0).toString();
        QVERIFY2(switched == step.switched, qPrintable(QStringLiteral("step %1: %2").arg(i).arg(switched)));
        QCOMPARE(next.count(), 0);
        QCOMPARE(gone.count(), step.told ? 1 : 0);
        if (step.told)
            QCOMPARE(gone.takeFirst().at(0).toString(), chosen);
    }
}

void TestSoundOutputChoice::aChoiceAppliesAtOnce()
{
    SoundOutputChoice choice;
    choice.setDevices({First, Second});
    QSignalSpy now(&choice, &SoundOutputChoice::switchNow);
    QSignalSpy next(&choice, &SoundOutputChoice::switchAtNextSong);
    choice.choose(QStringLiteral("Second"));
    QCOMPARE(now.count(), 1);
    QCOMPARE(now.takeFirst().at(0).toByteArray(), QByteArray("two"));
    choice.choose(QStringLiteral("Second"));
    QCOMPARE(now.count(), 0);
    choice.choose(QString());
    QCOMPARE(now.count(), 1);
    QCOMPARE(now.takeFirst().at(0).toByteArray(), QByteArray());
    // One not there now: the default goes on, and the choice is kept for when it comes.
    choice.choose(QStringLiteral("Third"));
    QCOMPARE(now.count(), 0);
    QCOMPARE(choice.chosen(), QStringLiteral("Third"));
    choice.setDevices({First, {QStringLiteral("Third"), "three"}});
    QCOMPARE(next.count(), 1);
    QCOMPARE(choice.deviceName(), QByteArray("three"));
}

void TestSoundOutputChoice::theFirstListAppliesAtOnce()
{
    // Chosen before the server's outputs are known: a song begun meanwhile moves there.
    SoundOutputChoice choice;
    choice.choose(QStringLiteral("Second"));
    QSignalSpy now(&choice, &SoundOutputChoice::switchNow);
    QSignalSpy next(&choice, &SoundOutputChoice::switchAtNextSong);
    choice.setDevices({First, Second});
    QCOMPARE(now.count(), 1);
    QCOMPARE(now.takeFirst().at(0).toByteArray(), QByteArray("two"));
    QCOMPARE(next.count(), 0);
    choice.setDevices({First});
    QCOMPARE(next.count(), 1);
    QCOMPARE(now.count(), 0);
}

QTEST_GUILESS_MAIN(TestSoundOutputChoice)
#include "tst_soundoutputchoice.moc"
