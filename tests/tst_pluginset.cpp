// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstpluginset.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 Later = std::numeric_limits<qint64>::max();

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

void touchFile(const QString &path, const QByteArray &bytes = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A change time set outright: two changes within one tick of the file
// system's clock would otherwise look the same, and OSTree keeps every
// time at one value.
void setChangedAt(const QString &path, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, bytes(path).constData(), times, 0), 0);
}

constexpr qint64 OldTime = 1700000000;

// When a change is seen: never, by the start, or once GStreamer has started.
enum Stale { Fresh, AtTheStart, AfterTheStart };

struct Probe
{
    QString use;
    QStringList features;
    QString later;
    QStringList featuresThen; // once the plugins read when wanted are read
};

} // namespace

// The player's own folder of GStreamer plugins: kept while the plugin
// folders stay as they were, made anew when they change.
class TestPluginSet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_plugins; // a folder of plugins
    QString m_userPlugins; // one that is not there yet
    QByteArray m_cache;

    QByteArray writeSet(qint64 readAt = Later, const QByteArray &machine = "here")
    {
        PluginFiles files;
        files.atStart = {bytes(m_plugins + "/libgsta.so")};
        files.later = {bytes(m_plugins + "/libgstb.so")};
        files.laterTypes = {"audio/x-b", "application/x-b", "audio/x-b"};
        return pluginset::writeSet(m_cache, machine, files, {bytes(m_plugins), bytes(m_userPlugins)}, readAt);
    }

    // A set made at a time of its own: the sets kept are told by their stamps' times.
    QByteArray writeSetAt(const QByteArray &machine, qint64 seconds)
    {
        const QByteArray set = writeSet(Later, machine);
        setChangedAt(QFile::decodeName(m_cache) + QStringLiteral("/set-") + QString::fromLatin1(machine)
                         + QLatin1Char('-') + QSysInfo::buildCpuArchitecture(),
                     seconds);
        return set;
    }

    QByteArray freshSet(const QByteArray &machine = "here")
    {
        return pluginset::freshSet(m_cache, machine).folder;
    }

    // GStreamer as the player starts it in a cache folder of its own, with
    // its set made by a first start; the environment the user gave.
    QProcessEnvironment ownSetEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_PATH_1_0",
                                 "GST_PLUGIN_PATH", "GST_REGISTRY_1_0", "GST_REGISTRY", "GST_REGISTRY_DISABLE"})
            environment.remove(QString::fromLatin1(name));
        const QString cache = QFile::decodeName(m_cache);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        // GStreamer's own registry of this machine, if there is one, saves reading every plugin.
        const QString registry = QStringLiteral("/gstreamer-1.0/registry.%1.bin").arg(QSysInfo::buildCpuArchitecture());
        QDir().mkpath(cache + QStringLiteral("/gstreamer-1.0"));
        const QString machines = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + registry;
        QFile::copy(machines, cache + registry);
        return environment;
    }

    Probe probe(const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PROBE_PATH), {});
        return read(process);
    }

    // The songs played in a row by the engine, captured: what it printed,
    // without the sample counts (see heardRow()).
    QStringList played(const QProcessEnvironment &environment, const QStringList &songs)
    {
        QStringList lines;
        for (const QString &line : playedLines(environment, songs)) {
            if (line.startsWith(QLatin1String("end ")))
                lines << QStringLiteral("end");
            else if (!line.startsWith(QLatin1String("log ")) && line != QLatin1String("playing"))
                lines << line.section(QLatin1String(" at "), 0, 0);
        }
        return lines;
    }

    QStringList playedLines(const QProcessEnvironment &environment, const QStringList &songs)
    {
        QStringList arguments{QStringLiteral("play")};
        for (const QString &song : songs)
            arguments << (song.startsWith(QLatin1Char('/')) ? song : QStringLiteral(FIXTURES_DIR "/formats/") + song);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PROBE_PATH), arguments);
        if (!process.waitForFinished(240000))
            qWarning() << "the probe did not finish:" << process.readAllStandardError();
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.replaceInStrings(QStringLiteral(FIXTURES_DIR "/formats/"), QString());
        lines.removeAll(QStringLiteral("log "));
        return lines;
    }

    // The samples captured when the engine told the change to the second
    // song and at the end, with the lines that say it failed or opened a
    // song again.
    struct HeardRow
    {
        qint64 changeAt = -1;
        qint64 end = -1;
        int openings = 0;
        QStringList failures;
    };
    HeardRow heardRow(const QProcessEnvironment &environment, const QStringList &songs)
    {
        HeardRow row;
        for (const QString &line : playedLines(environment, songs)) {
            if (line == QLatin1String("playing"))
                ++row.openings;
            else if (line.startsWith(QLatin1String("next ")) && row.changeAt < 0)
                row.changeAt = line.section(QLatin1String(" at "), 1).toLongLong();
            else if (line.startsWith(QLatin1String("end ")))
                row.end = line.section(QLatin1Char(' '), 1, 1).toLongLong();
            else if (line.startsWith(QLatin1String("error ")) || line.startsWith(QLatin1String("log no decoder")))
                row.failures << line;
        }
        return row;
    }

    Probe read(QProcess &process)
    {
        if (!process.waitForFinished(240000) || process.exitCode() != 0)
            qWarning() << "the probe failed:" << process.readAllStandardError();
        Probe found;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("use "))
                found.use = QString::fromUtf8(line.mid(4));
            else if (line.startsWith("feature "))
                found.features << QString::fromUtf8(line.mid(8));
            else if (line.startsWith("later "))
                found.later = QString::fromUtf8(line.mid(6));
            else if (line.startsWith("then "))
                found.featuresThen << QString::fromUtf8(line.mid(5));
        }
        return found;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.path() + QStringLiteral("/") + QTest::currentTestFunction()
            + QString::fromLatin1(QTest::currentDataTag());
        m_plugins = root + QStringLiteral("/lib/gstreamer-1.0");
        m_userPlugins = root + QStringLiteral("/home/plugins");
        m_cache = bytes(root + QStringLiteral("/cache"));
        QVERIFY(QDir().mkpath(m_plugins));
        touchFile(m_plugins + "/libgsta.so");
        touchFile(m_plugins + "/libgstb.so");
        setChangedAt(m_plugins + "/libgsta.so", OldTime);
        setChangedAt(m_plugins + "/libgstb.so", OldTime);
        setChangedAt(m_plugins, OldTime);
    }

    void aSetHoldsWhileItsFoldersStay()
    {
        const QByteArray set = writeSet();
        QVERIFY(!set.isEmpty());
        QCOMPARE(freshSet(), set);
        QCOMPARE(QFileInfo(QFile::decodeName(set + "/libgsta.so")).symLinkTarget(), m_plugins + "/libgsta.so");
        QCOMPARE(QDir(QFile::decodeName(set)).entryList(QDir::Files | QDir::System).size(), 1);
        const QString later = QFile::decodeName(pluginset::laterFolderOf(set));
        QCOMPARE(QFileInfo(later + "/libgstb.so").symLinkTarget(), m_plugins + "/libgstb.so");
        QCOMPARE(pluginset::freshSet(m_cache, "here").laterTypes,
                 (std::vector<QByteArray>{"application/x-b", "audio/x-b"}));
        QCOMPARE(pluginset::registryOf(set), set + ".registry");
    }

    // The plugin files themselves are compared, not their folders' times,
    // which OSTree keeps at one value: each change below comes with every
    // time set back to the old one. The start looks only at what the
    // folders list (names and inodes); the sizes and times are compared
    // once GStreamer has started, for the start after.
    void aChangeMakesItStale_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("stale");
        QTest::newRow("a plugin installed") << 0 << int(AtTheStart);
        QTest::newRow("a plugin removed") << 1 << int(AtTheStart);
        QTest::newRow("a plugin grown in place") << 2 << int(AfterTheStart);
        QTest::newRow("a plugin replaced by a file of its size") << 3 << int(AtTheStart);
        QTest::newRow("a plugin's time changed") << 4 << int(AfterTheStart);
        QTest::newRow("a plugin installed in a subfolder") << 5 << int(AtTheStart);
        QTest::newRow("the user's plugin folder made") << 6 << int(AtTheStart);
        QTest::newRow("the plugin folder gone") << 7 << int(AtTheStart);
        QTest::newRow("the set gone") << 8 << int(AtTheStart);
        QTest::newRow("the stamp garbled") << 9 << int(AtTheStart);
        QTest::newRow("the stamp of another version") << 10 << int(AtTheStart);
        QTest::newRow("only the folder's time changed") << 11 << int(Fresh);
        QTest::newRow("a file that is no plugin added") << 12 << int(Fresh);
        QTest::newRow("the plugin read again") << 13 << int(Fresh);
    }
    void aChangeMakesItStale()
    {
        QFETCH(int, change);
        QFETCH(int, stale);
        const QByteArray set = writeSet();
        QVERIFY(!set.isEmpty());
        const QString stamp = QFile::decodeName(m_cache) + QStringLiteral("/set-here-") + QSysInfo::buildCpuArchitecture();
        QFile file(stamp);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        const QString b = m_plugins + QStringLiteral("/libgstb.so");
        switch (change) {
        case 0: touchFile(m_plugins + "/libgstc.so"); break;
        case 1: QVERIFY(QFile::remove(b)); break;
        case 2: touchFile(b, "more"); break;
        case 3:
            touchFile(b + ".new");
            setChangedAt(b + ".new", OldTime);
            QVERIFY(::rename(bytes(b + ".new").constData(), bytes(b).constData()) == 0); // a new inode
            break;
        case 4: setChangedAt(b, OldTime + 1); break;
        case 5:
            QVERIFY(QDir().mkpath(m_plugins + "/extra"));
            touchFile(m_plugins + "/extra/libgstd.so");
            break;
        case 6: QVERIFY(QDir().mkpath(m_userPlugins)); break;
        case 7: QVERIFY(QDir().rename(m_plugins, m_plugins + ".old")); break;
        case 8: QVERIFY(QDir(QFile::decodeName(set)).removeRecursively()); break;
        case 9:
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.left(text.size() / 2) + "\x01\tgarble\n");
            file.close();
            break;
        case 10:
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(text).replace("plugin set 4", "plugin set 5"));
            file.close();
            break;
        case 11: setChangedAt(m_plugins, OldTime + 100); break;
        case 12: touchFile(m_plugins + "/README"); break;
        case 13: {
            QFile plugin(b);
            QVERIFY(plugin.open(QIODevice::ReadOnly));
            plugin.readAll();
            break;
        }
        }
        if (change != 11 && QFileInfo::exists(m_plugins + "/libgsta.so")) {
            if (QFileInfo::exists(b))
                setChangedAt(b, change == 4 ? OldTime + 1 : OldTime);
            setChangedAt(m_plugins, OldTime);
        }
        QCOMPARE(freshSet().isEmpty(), stale == AtTheStart);
        if (stale != AtTheStart)
            QCOMPARE(pluginset::confirmSet(m_cache, "here"), stale == Fresh);
        QCOMPARE(freshSet().isEmpty(), stale != Fresh);
        if (stale == Fresh)
            QCOMPARE(freshSet(), set);
    }

    // Plugins installed as GStreamer read its folder: the set would miss them.
    void aSetReadDuringAChangeIsNotKept()
    {
        const QByteArray before = writeSet();
        QVERIFY(!before.isEmpty());
        QCOMPARE(writeSet(OldTime * 1000000000), QByteArray());
        QCOMPARE(freshSet(), before);
    }

    void aNewSetReplacesTheOld()
    {
        const QByteArray first = writeSet();
        QVERIFY(QFile(QFile::decodeName(pluginset::registryOf(first))).open(QIODevice::WriteOnly));
        const QByteArray second = writeSet();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(freshSet(), second);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(first)));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(pluginset::registryOf(first))));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(pluginset::laterFolderOf(first))));
        QVERIFY(QFileInfo::exists(QFile::decodeName(pluginset::laterFolderOf(second))));
    }

    // A home shared by machines: each keeps its own set, up to a bound.
    void machinesKeepTheirOwnSets()
    {
        const QByteArray here = writeSetAt("here", OldTime + 1);
        const QByteArray there = writeSetAt("there", OldTime + 2);
        QVERIFY(!here.isEmpty() && !there.isEmpty() && here != there);
        for (int start = 0; start < 3; ++start) {
            QCOMPARE(freshSet("here"), here);
            QCOMPARE(freshSet("there"), there);
        }
        QCOMPARE(freshSet("elsewhere"), QByteArray());

        // Made again on one machine: its old set goes, the other's stays.
        const QByteArray hereAgain = writeSetAt("here", OldTime + 3);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(here)));
        QCOMPARE(freshSet("there"), there);

        // More machines than are kept: the set made longest ago goes.
        QByteArrayList others;
        for (int i = 0; i < pluginset::MachinesKept - 1; ++i)
            others << writeSetAt("other" + QByteArray::number(i), OldTime + 4 + i);
        QCOMPARE(freshSet("there"), QByteArray());
        QVERIFY(!QFileInfo::exists(QFile::decodeName(there)));
        QCOMPARE(freshSet("here"), hereAgain);
        for (int i = 0; i < others.size(); ++i)
            QCOMPARE(freshSet("other" + QByteArray::number(i)), others[i]);
        QCOMPARE(QDir(QFile::decodeName(m_cache)).entryList({QStringLiteral("set-*")}).size(), pluginset::MachinesKept);
    }

    // What is planted where the sets live is left alone: never written or
    // removed through, and a set is made only where it belongs.
    void whatIsPlantedIsLeftAlone_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("kind");
        for (const QString &kind : PlantedFile::kinds()) {
            QTest::newRow(qPrintable(QStringLiteral("the stamp: ") + kind)) << QStringLiteral("stamp") << kind;
            // A real folder is what the sets' folder must be, and one named
            // as a set is an old set of the player's own.
            if (kind == QLatin1String("folder"))
                continue;
            QTest::newRow(qPrintable(QStringLiteral("an old set: ") + kind)) << QStringLiteral("old set") << kind;
            QTest::newRow(qPrintable(QStringLiteral("the sets' folder: ") + kind)) << QStringLiteral("folder") << kind;
        }
    }

    void whatIsPlantedIsLeftAlone()
    {
        QFETCH(QString, place);
        QFETCH(QString, kind);
        const QString cache = QFile::decodeName(m_cache);
        if (place != QLatin1String("folder"))
            QVERIFY(QDir().mkpath(cache));
        const QString at = place == QLatin1String("stamp")
            ? QFile::decodeName(m_cache + "/set-here-" + QSysInfo::buildCpuArchitecture().toLatin1())
            : place == QLatin1String("old set") ? cache + QStringLiteral("/plugins-zzzzzz")
                                                : cache;
        const PlantedFile planted(kind, at, m_dir.path() + QStringLiteral("/user-") + QString::number(qHash(at)));
        QVERIFY(planted.made);
        const QByteArray set = writeSet();
        QCOMPARE(set.isEmpty(), place != QLatin1String("old set"));
        QCOMPARE(freshSet(), set);
        QCOMPARE(planted.changed(), QString());
    }

    // A set whose links no longer lead to its plugins is made again.
    void aLinkThatPointsNowhereIsNotTrusted()
    {
        const QByteArray set = writeSet();
        QVERIFY(!set.isEmpty());
        QCOMPARE(freshSet(), set);
        const QByteArray link = set + "/libgsta.so";
        QVERIFY(::unlink(link.constData()) == 0);
        QVERIFY(::symlink(bytes(m_dir.path() + QStringLiteral("/gone.so")).constData(), link.constData()) == 0);
        QCOMPARE(freshSet(), QByteArray());
    }

    // GStreamer would take two files of one name for one plugin: the first stays.
    void oneLinkForOneName()
    {
        QVERIFY(QDir().mkpath(m_userPlugins));
        touchFile(m_userPlugins + "/libgsta.so");
        PluginFiles files;
        files.atStart = {bytes(m_userPlugins + "/libgsta.so"), bytes(m_plugins + "/libgsta.so")};
        const QByteArray set = pluginset::writeSet(m_cache, "here", files, {bytes(m_plugins)}, Later);
        QCOMPARE(QFileInfo(QFile::decodeName(set + "/libgsta.so")).symLinkTarget(), m_userPlugins + "/libgsta.so");
    }

    // The real GStreamer: the first start reads everything and makes the
    // set; the next reads only the set, without libav's plugin, and with it
    // read in keeps the same features as the first.
    void theOwnSetKeepsEveryFeature()
    {
        QProcessEnvironment environment = ownSetEnvironment();
        const QString cache = QFile::decodeName(m_cache);

        const Probe first = probe(environment);
        QCOMPARE(first.use, QStringLiteral("written"));
        QVERIFY(first.features.contains(QStringLiteral("playbin")));
        QVERIFY(first.features.contains(QStringLiteral("mpg123audiodec")));
        QCOMPARE(first.later, QStringLiteral("none"));
        QCOMPARE(first.featuresThen, first.features);
        const Probe second = probe(environment);
        QCOMPARE(second.use, QStringLiteral("own"));
        QVERIFY(!second.features.contains(QStringLiteral("avdec_wmav2")));
        // A song of a kind only libav decodes is still told from its first bytes.
        QVERIFY(second.features.contains(QStringLiteral("audio/x-voc")));
        QCOMPARE(second.later, QStringLiteral("read"));
        QCOMPARE(second.featuresThen, first.features);

        // Songs only libav decodes play as they did: opened first, and read
        // ahead after a song that needs none of it.
        QCOMPARE(played(environment, {"tone.wma", "tone.mp2"}),
                 (QStringList{"heard tone.wma", "next tone.mp2", "heard tone.mp2", "end"}));
        QCOMPARE(played(environment, {"tone.mp2", "tone.wma", "tone.voc"}),
                 (QStringList{"heard tone.mp2", "next tone.wma", "heard tone.wma", "next tone.voc", "heard tone.voc",
                              "end"}));
        const QByteArray set = pluginset::freshSet(m_cache + "/musicplayer/gstreamer", pluginset::thisMachine()).folder;
        QVERIFY(QFileInfo(QFile::decodeName(pluginset::registryOf(set))).isFile());

        // A registry the user names is GStreamer's as it stands.
        environment.insert(QStringLiteral("GST_REGISTRY_1_0"), cache + QStringLiteral("/mine.bin"));
        const Probe named = probe(environment);
        QCOMPARE(named.use, QStringLiteral("none"));
        QCOMPARE(named.features, first.features);
        QCOMPARE(named.later, QStringLiteral("none"));
    }

    // The first song of a run that only a plugin read later decodes plays
    // as any other, opened first or read ahead: no failure, no second
    // opening, and the songs join sample for sample.
    void firstSongsOfARunPlayAsAnyOther_data()
    {
        QTest::addColumn<QStringList>("songs");
        QTest::addColumn<bool>("wholeSecond"); // its length alone is its length here
        QTest::newRow("wav, then voc") << QStringList{QStringLiteral("tone.wav"), QStringLiteral("tone.voc")} << true;
        QTest::newRow("mp2, then wma") << QStringList{QStringLiteral("tone.mp2"), QStringLiteral("tone.wma")} << true;
        QTest::newRow("wav, then wma") << QStringList{QStringLiteral("tone.wav"), QStringLiteral("tone.wma")} << true;
        // VOC has a decoder at the start, and another once libav is read.
        QTest::newRow("wma, then voc") << QStringList{QStringLiteral("tone.wma"), QStringLiteral("tone.voc")} << false;
    }
    void firstSongsOfARunPlayAsAnyOther()
    {
        QFETCH(QStringList, songs);
        QFETCH(bool, wholeSecond);
        const QString wav = QFile::decodeName(m_cache) + QStringLiteral("/tone.wav");
        QVERIFY(QDir().mkpath(QFile::decodeName(m_cache)));
        QVERIFY(writeWavFrames(wav, 8000 + 7, 8000));
        songs.replaceInStrings(QStringLiteral("tone.wav"), wav);
        const QProcessEnvironment environment = ownSetEnvironment();
        QCOMPARE(probe(environment).use, QStringLiteral("written"));
        QCOMPARE(probe(environment).use, QStringLiteral("own"));

        // Each alone, in a run of its own.
        const HeardRow first = heardRow(environment, {songs[0]});
        const HeardRow second = heardRow(environment, {songs[1]});
        QVERIFY(first.end > 0 && second.end > 0);
        const HeardRow row = heardRow(environment, songs);
        QCOMPARE(row.failures, QStringList());
        QCOMPARE(row.openings, 1);
        // Told as its first sample plays (the sink may hold one buffer more).
        QVERIFY2(row.changeAt >= first.end && row.changeAt < row.end,
                 qPrintable(QStringLiteral("%1 of %2").arg(row.changeAt).arg(first.end)));
        QVERIFY(row.end > first.end);
        if (wholeSecond)
            QCOMPARE(row.end, first.end + second.end);
    }

    // A program started as the player starts one (the system information
    // program) sees the environment the user gave, not the set's.
    void aProgramStartedSeesTheUsersEnvironment()
    {
        QProcessEnvironment environment = ownSetEnvironment();
        environment.insert(QStringLiteral("MUSICPLAYER_PROBE_MARK"), QStringLiteral("the user's"));
        QCOMPARE(probe(environment).use, QStringLiteral("written"));
        const QString seen = QFile::decodeName(m_cache) + QStringLiteral("/environment");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PROBE_PATH), {QStringLiteral("launch"), seen});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("use own\n"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seen), 20000);
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // What the shell itself sets.
        for (const QString &own : {QStringLiteral("PWD="), QStringLiteral("SHLVL="), QStringLiteral("_="),
                                   QStringLiteral("OLDPWD=")})
            lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(own); }),
                        lines.end());
        QStringList given = environment.toStringList();
        for (const QString &own : {QStringLiteral("PWD="), QStringLiteral("SHLVL="), QStringLiteral("_="),
                                   QStringLiteral("OLDPWD=")})
            given.erase(std::remove_if(given.begin(), given.end(), [&](const QString &l) { return l.startsWith(own); }),
                        given.end());
        lines.sort();
        given.sort();
        QCOMPARE(lines, given);
    }
};

QTEST_GUILESS_MAIN(TestPluginSet)
#include "tst_pluginset.moc"
