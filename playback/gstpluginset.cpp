// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstpluginset.h"

#include "playback/gststartup.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *PluginPathVariable = "GST_PLUGIN_SYSTEM_PATH_1_0";
constexpr const char *RegistryVariable = "GST_REGISTRY_1_0";
// What the user may have set to choose GStreamer's plugins or registry.
constexpr const char *UsersVariables[] = {
    "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH",
    "GST_REGISTRY_1_0",           "GST_REGISTRY",           "GST_REGISTRY_DISABLE",
};
const QByteArray StampHeader("musicplayer plugin set 1");
constexpr qint64 LongestStamp = 1 << 20;

PluginSetUse chosenUse = PluginSetUse::None;
pluginset::FreshSet chosenSet;

QByteArray stampOf(const QByteArray &cache)
{
    return cache + "/set-" + QSysInfo::buildCpuArchitecture().toLatin1();
}

// A folder's last change, in nanoseconds since the epoch; -1 when there is none.
qint64 changedAt(const QByteArray &folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool isFolder(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray fileName(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Every set and registry in cache but keep's.
void removeOtherSets(const QByteArray &cache, const QByteArray &keep)
{
    const QDir dir(QFile::decodeName(cache));
    const QString kept = QFile::decodeName(fileName(keep));
    for (const QString &name : dir.entryList({QStringLiteral("plugins-*")}, QDir::Dirs | QDir::Files | QDir::Hidden)) {
        if (name == kept || name == kept + QStringLiteral(".registry") || name == kept + QStringLiteral(".later"))
            continue;
        QFileInfo(dir.filePath(name)).isDir() ? QDir(dir.filePath(name)).removeRecursively()
                                              : QFile::remove(dir.filePath(name));
    }
}

bool linkPlugins(const QByteArray &set, const std::vector<QByteArray> &pluginFiles, std::set<QByteArray> &names)
{
    for (const QByteArray &file : pluginFiles) {
        const QByteArray name = fileName(file);
        // Two files of one name are one plugin to GStreamer; the first is the one it used.
        if (name.isEmpty() || !names.insert(name).second)
            continue;
        if (::symlink(file.constData(), (set + '/' + name).constData()) != 0) {
            qCWarning(lcEngine) << "the plugin set could not be made:" << std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

namespace pluginset {

QByteArray cacheFolder()
{
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        + "/musicplayer/gstreamer";
}

QByteArray registryOf(const QByteArray &set)
{
    return set + ".registry";
}

QByteArray laterFolderOf(const QByteArray &set)
{
    return set + ".later";
}

FreshSet freshSet(const QByteArray &cache)
{
    QFile stamp(QFile::decodeName(stampOf(cache)));
    if (!stamp.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = stamp.read(LongestStamp).split('\n');
    if (lines.size() < 2 || lines[0] != StampHeader || !lines[1].startsWith("set\t"))
        return {};
    FreshSet set{cache + '/' + lines[1].mid(4), {}};
    if (fileName(set.folder) != lines[1].mid(4) || !isFolder(set.folder))
        return {};
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        if (lines[i].startsWith("later\t")) {
            set.laterTypes.push_back(QByteArray::fromPercentEncoding(lines[i].mid(6)));
            continue;
        }
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3 || fields[0] != "folder")
            return {};
        if (QByteArray::number(changedAt(QByteArray::fromPercentEncoding(fields[2]))) != fields[1])
            return {};
    }
    return set;
}

QByteArray writeSet(const QByteArray &cache, const PluginFiles &files, const std::vector<QByteArray> &pluginFolders,
                    qint64 readAt)
{
    QByteArray text = StampHeader + '\n';
    QByteArray folders;
    for (const QByteArray &folder : std::set<QByteArray>(pluginFolders.begin(), pluginFolders.end())) {
        const qint64 changed = changedAt(folder);
        // Changed while GStreamer read it: what it found may be half of it.
        if (changed >= readAt)
            return {};
        folders += "folder\t" + QByteArray::number(changed) + '\t' + folder.toPercentEncoding("/") + '\n';
    }
    if (!QDir().mkpath(QFile::decodeName(cache)))
        return {};
    QByteArray set = cache + "/plugins-XXXXXX";
    if (!::mkdtemp(set.data())) {
        qCWarning(lcEngine) << "the plugin set could not be made:" << std::strerror(errno);
        return {};
    }
    QSaveFile stamp(QFile::decodeName(stampOf(cache)));
    text += "set\t" + fileName(set) + '\n' + folders;
    for (const QByteArray &type : std::set<QByteArray>(files.laterTypes.begin(), files.laterTypes.end()))
        text += "later\t" + type.toPercentEncoding("/") + '\n';
    std::set<QByteArray> names;
    const QByteArray later = laterFolderOf(set);
    const bool linked = linkPlugins(set, files.atStart, names)
        && (files.later.empty() || (QDir().mkdir(QFile::decodeName(later)) && linkPlugins(later, files.later, names)));
    if (!linked || !stamp.open(QIODevice::WriteOnly) || stamp.write(text) != text.size() || !stamp.commit()) {
        QDir(QFile::decodeName(set)).removeRecursively();
        QDir(QFile::decodeName(later)).removeRecursively();
        return {};
    }
    removeOtherSets(cache, set);
    return set;
}

} // namespace pluginset

void choosePluginSet()
{
    for (const char *name : UsersVariables)
        if (qEnvironmentVariableIsSet(name))
            return;
    pluginset::FreshSet set = pluginset::freshSet(pluginset::cacheFolder());
    if (set.folder.isEmpty()) {
        chosenUse = PluginSetUse::ToBeWritten;
        return;
    }
    // Still one thread: nothing reads the environment while it changes.
    ::setenv(PluginPathVariable, set.folder.constData(), 1);
    ::setenv(RegistryVariable, pluginset::registryOf(set.folder).constData(), 1);
    chosenUse = PluginSetUse::Own;
    chosenSet = std::move(set);
}

PluginSetUse pluginSetUse()
{
    return chosenUse;
}

QProcessEnvironment environmentForChildren()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (chosenUse == PluginSetUse::Own) {
        environment.remove(QLatin1String(PluginPathVariable));
        environment.remove(QLatin1String(RegistryVariable));
    }
    return environment;
}

void writePluginSet(const PluginFiles &files, const std::vector<QByteArray> &pluginFolders, qint64 readAt)
{
    if (chosenUse == PluginSetUse::ToBeWritten)
        pluginset::writeSet(pluginset::cacheFolder(), files, pluginFolders, readAt);
}

QByteArray laterPluginFolder()
{
    const QByteArray later = pluginset::laterFolderOf(chosenSet.folder);
    return chosenUse == PluginSetUse::Own && isFolder(later) ? later : QByteArray();
}

const std::vector<QByteArray> &laterMediaTypes()
{
    return chosenSet.laterTypes;
}
