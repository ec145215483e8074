// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstpluginset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 Later = std::numeric_limits<qint64>::max();

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

void touchFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A folder's change time set outright: two changes within one tick of the
// file system's clock would otherwise look the same.
void setChangedAt(const QString &folder, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, bytes(folder).constData(), times, 0), 0);
}

struct Probe
{
    QString use;
    QString childrenSeeTheSet;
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

    QByteArray writeSet(qint64 readAt = Later)
    {
        PluginFiles files;
        files.atStart = {bytes(m_plugins + "/libgsta.so")};
        files.later = {bytes(m_plugins + "/libgstb.so")};
        files.laterTypes = {"audio/x-b", "application/x-b", "audio/x-b"};
        return pluginset::writeSet(m_cache, files, {bytes(m_plugins), bytes(m_userPlugins)}, readAt);
    }

    Probe probe(const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PROBE_PATH), {});
        return read(process);
    }

    // The songs played in a row by the engine, silently: what it printed.
    QStringList played(const QProcessEnvironment &environment, const QStringList &songs)
    {
        QStringList arguments{QStringLiteral("play")};
        for (const QString &song : songs)
            arguments << QStringLiteral(FIXTURES_DIR "/formats/") + song;
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PROBE_PATH), arguments);
        if (!process.waitForFinished(240000))
            qWarning() << "the probe did not finish:" << process.readAllStandardError();
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.replaceInStrings(QStringLiteral(FIXTURES_DIR "/formats/"), QString());
        return lines;
    }

    Probe read(QProcess &process)
    {
        if (!process.waitForFinished(240000) || process.exitCode() != 0)
            qWarning() << "the probe failed:" << process.readAllStandardError();
        Probe found;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("use "))
                found.use = QString::fromUtf8(line.mid(4));
            else if (line.startsWith("children see the set "))
                found.childrenSeeTheSet = QString::fromUtf8(line.mid(21));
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
        setChangedAt(m_plugins, 1700000000);
    }

    void aSetHoldsWhileItsFoldersStay()
    {
        const QByteArray set = writeSet();
        QVERIFY(!set.isEmpty());
        QCOMPARE(pluginset::freshSet(m_cache).folder, set);
        QCOMPARE(QFileInfo(QFile::decodeName(set + "/libgsta.so")).symLinkTarget(), m_plugins + "/libgsta.so");
        QCOMPARE(QDir(QFile::decodeName(set)).entryList(QDir::Files | QDir::System).size(), 1);
        const QString later = QFile::decodeName(pluginset::laterFolderOf(set));
        QCOMPARE(QFileInfo(later + "/libgstb.so").symLinkTarget(), m_plugins + "/libgstb.so");
        QCOMPARE(pluginset::freshSet(m_cache).laterTypes, (std::vector<QByteArray>{"application/x-b", "audio/x-b"}));
        QCOMPARE(pluginset::registryOf(set), set + ".registry");
    }

    void aChangeMakesItStale_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a plugin installed or removed") << 0;
        QTest::newRow("the user's plugin folder made") << 1;
        QTest::newRow("the plugin folder gone") << 2;
        QTest::newRow("the set gone") << 3;
        QTest::newRow("the stamp garbled") << 4;
        QTest::newRow("the stamp of another version") << 5;
    }
    void aChangeMakesItStale()
    {
        QFETCH(int, change);
        const QByteArray set = writeSet();
        QVERIFY(!set.isEmpty());
        const QString stamp = QFile::decodeName(m_cache) + QStringLiteral("/set-") + QSysInfo::buildCpuArchitecture();
        QFile file(stamp);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        switch (change) {
        case 0: setChangedAt(m_plugins, 1700000100); break;
        case 1: QVERIFY(QDir().mkpath(m_userPlugins)); break;
        case 2: QVERIFY(QDir().rename(m_plugins, m_plugins + ".old")); break;
        case 3: QVERIFY(QDir(QFile::decodeName(set)).removeRecursively()); break;
        case 4:
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.left(text.size() / 2) + "\x01\tgarble\n");
            file.close();
            break;
        case 5:
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(text).replace("plugin set 1", "plugin set 2"));
            file.close();
            break;
        }
        QCOMPARE(pluginset::freshSet(m_cache).folder, QByteArray());
    }

    // Plugins installed as GStreamer read its folder: the set would miss them.
    void aSetReadDuringAChangeIsNotKept()
    {
        const QByteArray before = writeSet();
        QVERIFY(!before.isEmpty());
        QCOMPARE(writeSet(1700000000LL * 1000000000), QByteArray());
        QCOMPARE(pluginset::freshSet(m_cache).folder, before);
    }

    void aNewSetReplacesTheOld()
    {
        const QByteArray first = writeSet();
        QVERIFY(QFile(QFile::decodeName(pluginset::registryOf(first))).open(QIODevice::WriteOnly));
        const QByteArray second = writeSet();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QCOMPARE(pluginset::freshSet(m_cache).folder, second);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(first)));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(pluginset::registryOf(first))));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(pluginset::laterFolderOf(first))));
        QVERIFY(QFileInfo::exists(QFile::decodeName(pluginset::laterFolderOf(second))));
    }

    // GStreamer would take two files of one name for one plugin: the first stays.
    void oneLinkForOneName()
    {
        QVERIFY(QDir().mkpath(m_userPlugins));
        touchFile(m_userPlugins + "/libgsta.so");
        PluginFiles files;
        files.atStart = {bytes(m_userPlugins + "/libgsta.so"), bytes(m_plugins + "/libgsta.so")};
        const QByteArray set = pluginset::writeSet(m_cache, files, {bytes(m_plugins)}, Later);
        QCOMPARE(QFileInfo(QFile::decodeName(set + "/libgsta.so")).symLinkTarget(), m_userPlugins + "/libgsta.so");
    }

    // The real GStreamer: the first start reads everything and makes the
    // set; the next reads only the set, without libav's plugin, and with it
    // read in keeps the same features as the first.
    void theOwnSetKeepsEveryFeature()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_PATH_1_0",
                                 "GST_PLUGIN_PATH", "GST_REGISTRY_1_0", "GST_REGISTRY", "GST_REGISTRY_DISABLE"})
            environment.remove(QString::fromLatin1(name));
        const QString cache = QFile::decodeName(m_cache);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        // GStreamer's own registry of this machine, if there is one, saves reading every plugin.
        const QString registry = QStringLiteral("/gstreamer-1.0/registry.%1.bin").arg(QSysInfo::buildCpuArchitecture());
        QVERIFY(QDir().mkpath(cache + QStringLiteral("/gstreamer-1.0")));
        const QString machines = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + registry;
        QFile::copy(machines, cache + registry);

        const Probe first = probe(environment);
        QCOMPARE(first.use, QStringLiteral("written"));
        QVERIFY(first.features.contains(QStringLiteral("playbin")));
        QVERIFY(first.features.contains(QStringLiteral("mpg123audiodec")));
        QCOMPARE(first.later, QStringLiteral("none"));
        QCOMPARE(first.featuresThen, first.features);
        const Probe second = probe(environment);
        QCOMPARE(second.use, QStringLiteral("own"));
        QCOMPARE(second.childrenSeeTheSet, QStringLiteral("no"));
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
        const QByteArray set = pluginset::freshSet(m_cache + "/musicplayer/gstreamer").folder;
        QVERIFY(QFileInfo(QFile::decodeName(pluginset::registryOf(set))).isFile());

        // A registry the user names is GStreamer's as it stands.
        environment.insert(QStringLiteral("GST_REGISTRY_1_0"), cache + QStringLiteral("/mine.bin"));
        const Probe named = probe(environment);
        QCOMPARE(named.use, QStringLiteral("none"));
        QCOMPARE(named.features, first.features);
        QCOMPARE(named.later, QStringLiteral("none"));
    }
};

QTEST_GUILESS_MAIN(TestPluginSet)
#include "tst_pluginset.moc"
