// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playersettings.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

// Checks that PlayerSettings reads its settings file, falls back to defaults for what it cannot
// use, and puts changes back on disk. Data functions supply file bytes and expected values; the
// test bodies write the bytes, build a PlayerSettings over that path and compare its getters.
// Tests of writing then look at the raw file or build a second object over it, which stands for
// the next start. Expected warnings are announced before the object is built, because reading
// happens in its constructor. The macro lets ResumeMode be the type of a test data column.
Q_DECLARE_METATYPE(ResumeMode)

// The settings file as a user or a packager writes it, and as the player
// leaves it.
class TestPlayerSettings : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void volumeIsKept();
    void theDesktopsPlace();
    void whatIsNoFileIsLeftAlone_data();
    void whatIsNoFileIsLeftAlone();
    void aFifoInTheDesktopsPlace();
    void garbledIsSaidOnce();
    void desktopKeys_data();
    void desktopKeys();
    void eachSettingIsWrittenAtOnce_data();
    void eachSettingIsWrittenAtOnce();
    void aWriteReplacesTheFileWhole();
    void resumeMode_data();
    void resumeMode();

private:
    // One folder serves nearly the whole run and goes with the test object. Both reads and
    // desktopKeys have rows such as "no file" and "every value", so the file names carry a prefix
    // or suffix per test; a name used twice would let one row find the file of another.
    QTemporaryDir m_dir;
};

void TestPlayerSettings::reads_data()
{
    QTest::addColumn<QByteArray>("text"); // null: no file
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("preamp");
    QTest::addColumn<bool>("measure");
    QTest::addColumn<int>("volume");
    QTest::newRow("no file") << QByteArray() << "auto" << 0.0 << true << 100;
    QTest::newRow("every value")
        << QByteArray("[Loudness]\nMode=album\nPreampDb=-4.5\nMeasureUntagged=false\n[Playback]\nVolume=40\n")
        << "album" << -4.5 << false << 40;
    // The blanks around the equals sign and after the value must go before the name is matched, or
    // "Track " would fall back to auto.
    QTest::newRow("names in any case, blanks") << QByteArray("[Loudness]\nMode = Track \n") << "track" << 0.0 << true
                                               << 100;
    QTest::newRow("off") << QByteArray("[Loudness]\nMode=off\n") << "off" << 0.0 << true << 100;
    // A number out of range is pulled to the nearest limit and not replaced by the default: 40 dB
    // becomes 15, and a volume of 250 becomes 100.
    QTest::newRow("out of range: clamped") << QByteArray("[Loudness]\nPreampDb=40\n[Playback]\nVolume=250\n") << "auto"
                                           << 15.0 << true << 100;
    QTest::newRow("below range: clamped") << QByteArray("[Loudness]\nPreampDb=-99\n[Playback]\nVolume=-3\n") << "auto"
                                          << -15.0 << true << 0;
    // Unlike a number out of range, text that is no value gives the default. "nan" is the sly one:
    // many number parsers accept it, and a clamp made of comparisons can let it through.
    QTest::newRow("values that are no values")
        << QByteArray("[Loudness]\nMode=loud\nPreampDb=much\nMeasureUntagged=perhaps\n[Playback]\nVolume=nan\n")
        << "auto" << 0.0 << true << 100;
    // The size is passed because the text starts with a zero byte, where a plain C string would
    // end. Nothing in these bytes may reach a setting, so the row expects the defaults.
    QTest::newRow("garbled") << QByteArray("\x00\xff\xfe[[[\n=\x01\x02\n[Loudness\nMode\n", 24) << "auto" << 0.0 << true
                             << 100;
}

void TestPlayerSettings::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, mode);
    QFETCH(double, preamp);
    QFETCH(bool, measure);
    QFETCH(int, volume);
    const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".conf"));
    // Asks for null and not for empty: an empty file would be another case than no file at all.
    if (!text.isNull())
        QVERIFY(writeBytes(file, text));
    const PlayerSettings settings(file);
    QCOMPARE(loudnessModeName(settings.loudness().mode), mode);
    QCOMPARE(settings.loudness().preampDb, preamp);
    QCOMPARE(settings.loudness().measureUntagged, measure);
    QCOMPARE(settings.volume(), volume);
}

void TestPlayerSettings::volumeIsKept()
{
    // Nothing here makes the folder "kept", so the first write has to create it along with the
    // file.
    const QString file = m_dir.filePath(QStringLiteral("kept/musicplayer.conf"));
    {
        // The inner scope matters: leaving it destroys the object, which is the last chance to
        // write a volume that still waits.
        PlayerSettings settings(file);
        settings.setVolume(37);
        // Written once the volume rests, not at each step.
        QTRY_VERIFY(readBytes(file).contains("Volume=37"));
        // No event runs between these two calls and the end of the scope, so a delayed write has
        // no chance to start. 41 can reach the file only through the destructor, and 38 must not
        // be what stays.
        settings.setVolume(38);
        settings.setVolume(41);
    }
    // The last volume set is there at the next start, whenever it was set.
    QCOMPARE(PlayerSettings(file).volume(), 41);
    // What else the file holds stays.
    QVERIFY(writeBytes(file, "[Loudness]\nMode=track\n[Playback]\nVolume=41\n"));
    {
        // The same path through the destructor, now over a file with a Loudness group. Writing the
        // volume must carry Mode=track along and not start the file afresh.
        PlayerSettings settings(file);
        settings.setVolume(12);
    }
    const PlayerSettings again(file);
    QCOMPARE(again.volume(), 12);
    QCOMPARE(again.loudness().mode, LoudnessMode::Track);

    // A garbled file: the volume set is still kept for the next start.
    QVERIFY(writeBytes(file, QByteArray("\x00\xff[[[\n=\x01\n[Playback\n", 17)));
    {
        PlayerSettings settings(file);
        settings.setVolume(64);
    }
    QCOMPARE(PlayerSettings(file).volume(), 64);
}

void TestPlayerSettings::theDesktopsPlace()
{
    const QString config = m_dir.filePath(QStringLiteral("config"));
    const QString cache = m_dir.filePath(QStringLiteral("cache"));
    // The variables are set before the constructor without arguments runs, since it finds its
    // places through them. They stay set for the rest of the process, so a later test that uses
    // this constructor has to set its own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // A packager's defaults, under the user's own.
    const QString system = m_dir.filePath(QStringLiteral("xdg"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system));
    QVERIFY(QDir().mkpath(system + QStringLiteral("/musicplayer")));
    QVERIFY(writeBytes(system + QStringLiteral("/musicplayer/musicplayer.conf"),
                       "[Loudness]\nMode=track\nPreampDb=3\n[Playback]\nVolume=80\n"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/musicplayer")));
    QVERIFY(writeBytes(config + QStringLiteral("/musicplayer/musicplayer.conf"), "[Playback]\nVolume=55\n"));
    // Each key is looked up on its own, not file by file: the user's 55 beats the packager's 80,
    // while Mode and PreampDb, which the user's file lacks, come from the packager.
    const PlayerSettings settings;
    QCOMPARE(settings.volume(), 55);
    QCOMPARE(settings.loudness().mode, LoudnessMode::Track);
    QCOMPARE(settings.loudness().preampDb, 3.0);
    QCOMPARE(settings.loudness().cacheFolder, cache + QStringLiteral("/musicplayer"));
}

void TestPlayerSettings::whatIsNoFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    // The kinds come from the helper, so one added there gets a row here without an edit.
    for (const QString &kind : PlantedFile::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
    // This is a plain file and no kind of PlantedFile; the test body recognises "large" and builds
    // it itself.
    QTest::newRow("larger than 1 MB") << QStringLiteral("large");
}

void TestPlayerSettings::whatIsNoFileIsLeftAlone()
{
    QFETCH(QString, kind);
    const QString base = m_dir.filePath(QStringLiteral("alone-") + QString::fromLatin1(QTest::currentDataTag()));
    const QString file = base + QStringLiteral("/config/musicplayer.conf");
    std::optional<PlantedFile> planted;
    if (kind == QLatin1String("large")) {
        QVERIFY(QDir().mkpath(base + QStringLiteral("/config")));
        QVERIFY(writeBytes(file, "[Playback]\nVolume=20\n"));
        // Growing the file with truncate fills it with zero bytes up to 1048577, one byte past 1
        // MB. The valid Volume=20 at its head shows that the file is refused as a whole, because
        // the test expects the default volume.
        QVERIFY(::truncate(QFile::encodeName(file).constData(), (1 << 20) + 1) == 0);
    }
    // The large file already lies at the path, so the helper is asked for "none" there. That is
    // also why the next check does not ask for "made" in that row.
    planted.emplace(kind == QLatin1String("large") ? QStringLiteral("none") : kind, file, base + QStringLiteral("/user"));
    QVERIFY(kind == QLatin1String("large") || planted->made);
    // Contents are compared for the large file alone; for the other kinds the check rests on
    // planted->changed().
    const QByteArray before = kind == QLatin1String("large") ? readBytes(file) : QByteArray();
    // Said once, at the start; never opened through, never written.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left alone; the defaults hold")));
    // The ignoreMessage above takes one matching warning and fails the test if it never comes. A
    // second one, say at a later write, is no longer ignored, matches this pattern and fails the
    // row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    {
        PlayerSettings settings(file);
        QCOMPARE(settings.volume(), PlayerSettings::DefaultVolume);
        QCOMPARE(settings.loudness().mode, LoudnessMode::Auto);
        // A refused file does not freeze the settings: the new volume holds in memory for this
        // run.
        settings.setVolume(33);
        QCOMPARE(settings.volume(), 33);
        // The calls try each way to the disk in turn: 33 by an explicit flush, 34 by the
        // destructor, and the others by setters that write at once. None may touch what lies at
        // the path, nor warn again.
        settings.flush();
        settings.setVolume(34);
        settings.setResume(ResumeMode::Paused);
        settings.setNotify(true);
        settings.setOutput(QStringLiteral("Second"));
    }
    QVERIFY2(planted->changed().isEmpty(), qPrintable(planted->changed()));
    if (kind == QLatin1String("large"))
        QCOMPARE(readBytes(file), before);
}

void TestPlayerSettings::aFifoInTheDesktopsPlace()
{
    // Read at the start before any window: it must not wait for a writer.
    const QString home = m_dir.filePath(QStringLiteral("fifo-home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home + QStringLiteral("/xdg")));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/xdg/musicplayer")));
    QVERIFY(writeBytes(home + QStringLiteral("/xdg/musicplayer/musicplayer.conf"), "[Playback]\nVolume=70\n"));
    // The FIFO takes the place of the user's own file, and the packager's file stays readable.
    // Opening a FIFO for reading normally blocks until a writer opens it, and this test has none,
    // so a careless open would hang here.
    PlantedFile fifo(QStringLiteral("FIFO"), home + QStringLiteral("/config/musicplayer/musicplayer.conf"),
                     home + QStringLiteral("/user"));
    QVERIFY(fifo.made);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is a FIFO - left alone")));
    {
        PlayerSettings settings;
        // The packager's defaults still hold; the user's volume is not kept.
        QCOMPARE(settings.volume(), 70);
        // The destructor would write this volume, so the scope has to end before changed() is
        // asked.
        settings.setVolume(10);
    }
    QVERIFY2(fifo.changed().isEmpty(), qPrintable(fifo.changed()));
}

void TestPlayerSettings::garbledIsSaidOnce()
{
    const QString file = m_dir.filePath(QStringLiteral("garbled.conf"));
    QVERIFY(writeBytes(file, QByteArray("\x00\xff\xfe[[[\n=\x01\x02\n[Loudness\nMode\n[Playback]\nVolume=25\n", 47)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is garbled")));
    // Set after the ignoreMessage above, which uses up the one warning allowed. A message for each
    // broken line would fail here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const PlayerSettings settings(file);
    QCOMPARE(settings.loudness().mode, LoudnessMode::Auto);
}

void TestPlayerSettings::desktopKeys_data()
{
    QTest::addColumn<QByteArray>("text"); // null: no file
    QTest::addColumn<QString>("resume");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("closeToTray");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("warned");
    QTest::newRow("no file") << QByteArray() << "off" << true << false << false << QString() << false;
    QTest::newRow("every value")
        << QByteArray("[Playback]\nResume=paused\nOutput=Second\n[Desktop]\nTrayIcon=false\nCloseToTray=true\n"
                      "Notify=1\n")
        << "paused" << false << true << true << "Second" << false;
    QTest::newRow("names in any case, blanks")
        << QByteArray("[Playback]\nResume = Playing \nOutput=  Built-in Audio  \n[Desktop]\nNotify=TRUE\n")
        << "playing" << true << false << true << "Built-in Audio" << false;
    // INI readers such as QSettings split an unquoted comma into a list. The row requires the
    // whole text back as one name, blank after the comma included.
    QTest::newRow("a comma written by hand")
        << QByteArray("[Playback]\nOutput=Built-in Audio, Analog Stereo\n") << "off" << true << false << false
        << "Built-in Audio, Analog Stereo" << false;
    // The row "every value" takes 1 as true, but 2 is neither true nor false and an empty value is
    // nothing at all. Each key falls back to its own default, so TrayIcon is true and the other
    // two are false.
    QTest::newRow("values that are no values")
        << QByteArray("[Playback]\nResume=sometimes\n[Desktop]\nTrayIcon=maybe\nCloseToTray=2\nNotify=\n")
        << "off" << true << false << false << QString() << true;
    // The file holds a backslash and an n inside quotes, which the INI format decodes to a line
    // break. The name is dropped whole, not cut at the break.
    QTest::newRow("an output that is no line of text")
        << QByteArray("[Playback]\nOutput=\"First\\nSecond\"\n") << "off" << true << false << false << QString()
        << true;
    // One character past the limit, so an off-by-one in the length check shows. The name is
    // dropped, not shortened.
    QTest::newRow("an output longer than any server's")
        << (QByteArray("[Playback]\nOutput=") + QByteArray(PlayerSettings::MaxOutputLength + 1, 'x') + '\n')
        << "off" << true << false << false << QString() << true;
}

void TestPlayerSettings::desktopKeys()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, resume);
    QFETCH(bool, tray);
    QFETCH(bool, closeToTray);
    QFETCH(bool, notify);
    QFETCH(QString, output);
    QFETCH(bool, warned);
    const QString file = m_dir.filePath(QStringLiteral("desktop-") + QString::fromLatin1(QTest::currentDataTag()));
    if (!text.isNull())
        QVERIFY(writeBytes(file, text));
    // Only this branch leaves further warnings unpunished, as the row with four bad values may
    // bring several. Rows that expect none fail at the first.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read; the default holds")));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const PlayerSettings settings(file);
    QCOMPARE(resumeModeName(settings.resume()), resume);
    QCOMPARE(settings.trayIcon(), tray);
    QCOMPARE(settings.closeToTray(), closeToTray);
    QCOMPARE(settings.notify(), notify);
    QCOMPARE(settings.output(), output);
}

void TestPlayerSettings::eachSettingIsWrittenAtOnce_data()
{
    using Set = std::function<void(PlayerSettings &)>;
    // The column holds a function so that the test can apply the same change to two objects. The
    // type must be the same one that QFETCH names in the test body, or the fetch fails.
    QTest::addColumn<Set>("set");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("resume") << Set([](PlayerSettings &s) { s.setResume(ResumeMode::Paused); })
                            << QByteArray("Resume=paused");
    QTest::newRow("tray") << Set([](PlayerSettings &s) { s.setTrayIcon(false); }) << QByteArray("TrayIcon=false");
    QTest::newRow("close to tray") << Set([](PlayerSettings &s) { s.setCloseToTray(true); })
                                   << QByteArray("CloseToTray=true");
    QTest::newRow("notify") << Set([](PlayerSettings &s) { s.setNotify(true); }) << QByteArray("Notify=true");
    // The written form needs the quotes, so that the comma is read back as part of the name and
    // not as a list separator.
    QTest::newRow("output") << Set([](PlayerSettings &s) { s.setOutput(QStringLiteral("Second, Analog")); })
                            << QByteArray("Output=\"Second, Analog\"");
    QTest::newRow("mode") << Set([](PlayerSettings &s) {
        // Changes one field in a copy of the current values and hands the whole struct back, so
        // the other loudness fields keep what they had.
        LoudnessSettings loudness = s.loudness();
        loudness.mode = LoudnessMode::Album;
        s.setLoudness(loudness);
    }) << QByteArray("Mode=album");
    QTest::newRow("preamp") << Set([](PlayerSettings &s) {
        LoudnessSettings loudness = s.loudness();
        loudness.preampDb = -3.5;
        s.setLoudness(loudness);
    }) << QByteArray("PreampDb=-3.5");
    QTest::newRow("measure") << Set([](PlayerSettings &s) {
        LoudnessSettings loudness = s.loudness();
        loudness.measureUntagged = false;
        s.setLoudness(loudness);
    }) << QByteArray("MeasureUntagged=false");
}

void TestPlayerSettings::eachSettingIsWrittenAtOnce()
{
    using Set = std::function<void(PlayerSettings &)>;
    QFETCH(Set, set);
    QFETCH(QByteArray, line);
    const QString file = m_dir.filePath(QStringLiteral("at-once-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(writeBytes(file, "[Playback]\nVolume=30\n"));
    // This object stays alive while the file is read below. The line found there must come from
    // the setter itself and not from the destructor.
    PlayerSettings settings(file);
    set(settings);
    // Before any event: nothing waits to be written.
    QVERIFY2(readBytes(file).contains(line), readBytes(file).constData());
    // The volume was in the file before; writing one key must not lose the others.
    QVERIFY(readBytes(file).contains("Volume=30"));
    // And read back as set.
    const PlayerSettings again(file);
    // Works on a path without a file, so it starts from the defaults and gets the same change.
    // Every getter but volume() must then agree with the object read back; the volumes differ by
    // design, as only the first file sets 30.
    PlayerSettings expected(m_dir.filePath(QStringLiteral("expected-") + QString::fromLatin1(QTest::currentDataTag())));
    set(expected);
    QCOMPARE(again.resume(), expected.resume());
    QCOMPARE(again.trayIcon(), expected.trayIcon());
    QCOMPARE(again.closeToTray(), expected.closeToTray());
    QCOMPARE(again.notify(), expected.notify());
    QCOMPARE(again.output(), expected.output());
    QCOMPARE(again.loudness().mode, expected.loudness().mode);
    QCOMPARE(again.loudness().preampDb, expected.loudness().preampDb);
    QCOMPARE(again.loudness().measureUntagged, expected.loudness().measureUntagged);
}

void TestPlayerSettings::aWriteReplacesTheFileWhole()
{
    // Written to a file beside it and renamed over it: a crash leaves the old or the new file, whole.
    QTemporaryDir dir;
    // Uses a folder of its own because the listing at the end must show this one file, and m_dir
    // holds those of other tests.
    const QString file = dir.filePath(QStringLiteral("musicplayer.conf"));
    QVERIFY(writeBytes(file, "[Playback]\nVolume=30\n"));
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    PlayerSettings settings(file);
    settings.setResume(ResumeMode::Playing);
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    // Rewriting in place would keep the inode. With a rename the old file still exists while the
    // new one is written, so the two numbers cannot be the same.
    QVERIFY(after.st_ino != before.st_ino);
    // Hidden entries are listed too, so a temporary file left behind under a dotted name would
    // also fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("musicplayer.conf")});
}

void TestPlayerSettings::resumeMode_data()
{
    QTest::addColumn<QByteArray>("text"); // null: no file
    QTest::addColumn<ResumeMode>("mode");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no file") << QByteArray() << ResumeMode::Off << false;
    QTest::newRow("off") << QByteArray("[Playback]\nResume=off\n") << ResumeMode::Off << false;
    QTest::newRow("paused") << QByteArray("[Playback]\nResume=paused\n") << ResumeMode::Paused << false;
    QTest::newRow("playing, any case") << QByteArray("[Playback]\nResume = Playing \n") << ResumeMode::Playing
                                       << false;
    QTest::newRow("unknown: off") << QByteArray("[Playback]\nResume=always\n") << ResumeMode::Off << true;
}

void TestPlayerSettings::resumeMode()
{
    QFETCH(QByteArray, text);
    QFETCH(ResumeMode, mode);
    QFETCH(bool, logged);
    const QString file = m_dir.filePath(QStringLiteral("resume-") + QString::fromLatin1(QTest::currentDataTag())
                                        + QStringLiteral(".conf"));
    if (!text.isNull())
        QVERIFY(writeBytes(file, text));
    // The pattern names the value "always" from the single row that sets logged. Another logged
    // row with a different value would need a pattern built from its own text.
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Playback/Resume = always cannot be read")));
    const PlayerSettings settings(file);
    QCOMPARE(settings.resume(), mode);
}

// No window system is needed, but the application object is: volumeIsKept waits with QTRY_VERIFY,
// which runs events until the delayed write has happened.
QTEST_GUILESS_MAIN(TestPlayerSettings)
#include "tst_playersettings.moc"
