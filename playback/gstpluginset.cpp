// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstpluginset.h"

#include "playback/gststartup.h"
#include "playback/ownfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GStreamer reads both variables while it initialises, so choosePluginSet() has to set them before
// that.
constexpr const char *PluginPathVariable = "GST_PLUGIN_SYSTEM_PATH_1_0";
constexpr const char *RegistryVariable = "GST_REGISTRY_1_0";
// What the user may have set to choose GStreamer's plugins or registry.
constexpr const char *UsersVariables[] = {
    "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH",
    "GST_REGISTRY_1_0",           "GST_REGISTRY",           "GST_REGISTRY_DISABLE",
};
// 4: streams brought souphttpsrc in; a set made before lacks it.
const QByteArray StampHeader("musicplayer plugin set 4");
constexpr qint64 LongestStamp = 1 << 20;
// As deep as GStreamer looks into a plugin folder.
constexpr int DeepestFolder = 10;

// Both are written by choosePluginSet() alone and only read afterwards, so no lock guards them.
// With None, because the user set a variable, nothing is confirmed or written in this run.
PluginSetUse chosenUse = PluginSetUse::None;
pluginset::FreshSet chosenSet;

// Machines that share one cache folder, and builds for different processors on one machine, each
// get a stamp: machine "ab12" on 64-bit x86 has "set-ab12-x86_64".
QByteArray stampOf(const QByteArray &cache, const QByteArray &machine)
{
    return cache + "/set-" + machine + '-' + QSysInfo::buildCpuArchitecture().toLatin1();
}

// Whole seconds are widened to 64 bits before the product, so 1.5 s gives 1500000000 without
// overflow.
qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A real folder: a link to one is not the set's.
bool isFolder(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every link of the set still leads to a plugin file: one that points
// nowhere makes the set be made again, not trusted.
bool linksHold(const QByteArray &set)
{
    DIR *dir = ::opendir(set.constData());
    if (!dir)
        return false;
    // The first bad entry ends the loop before another is read. The flag 0 makes fstatat follow
    // each link, so a dangling one fails here. A folder with no entries holds.
    bool hold = true;
    while (const dirent *entry = hold ? ::readdir(dir) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st;
        hold = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    ::closedir(dir);
    return hold;
}

QByteArray fileName(const QByteArray &path)
{
    // "/a/b.so" gives "b.so". Without a slash lastIndexOf is -1 and the whole path is the name; a
    // path ending in a slash gives an empty name, which linkPlugins() skips.
    return path.mid(path.lastIndexOf('/') + 1);
}

// One line for each plugin file under folder, in name order, as GStreamer
// sees it. With stats, its size, change time and inode through links, and
// whether it changed at readAt or after; without, the inode the folder
// lists, and nothing but the folder is read.
void describeFolder(const QByteArray &folder, int depth, bool stats, qint64 readAt, bool *changedSince,
                    QByteArray *text)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    struct Entry
    {
        QByteArray name;
        bool isFolder;
        struct stat st;
    };
    std::vector<Entry> entries;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        Entry found{QByteArray(entry->d_name), entry->d_type == DT_DIR, {}};
        found.st.st_ino = entry->d_ino;
        // The folder's listing alone cannot tell what a link leads to, and some file systems give
        // no type at all, so these are looked at even without stats. The inode then stays the
        // listed one, or the names digest would depend on the target.
        if (stats || entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            if (::fstatat(fd, entry->d_name, &st, 0) != 0)
                continue;
            found.isFolder = S_ISDIR(st.st_mode);
            if (!found.isFolder && !S_ISREG(st.st_mode))
                continue;
            if (stats)
                found.st = st;
        }
        // The top folder is depth 1, so one at depth 10 is still read but its subfolders are not.
        // As links to folders are followed, this limit is also what ends a loop of links.
        if (found.isFolder ? depth < DeepestFolder : found.name.endsWith(".so"))
            entries.push_back(std::move(found));
    }
    ::closedir(dir);
    // readdir promises no order, and the same files in another order would give another digest.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    for (const Entry &entry : entries) {
        const QByteArray path = folder + '/' + entry.name;
        if (entry.isFolder) {
            describeFolder(path, depth + 1, stats, readAt, changedSince, text);
            continue;
        }
        *text += path + '\t' + QByteArray::number(quint64(entry.st.st_ino));
        if (stats) {
            const qint64 changed = nanoseconds(entry.st.st_mtim);
            // A file installed with an old modification time still has a fresh ctime, so the later
            // of the two is compared, and a change at readAt itself counts. Only the modification
            // time goes into the text: a mere chmod leaves the digest as it was.
            if (changedSince && std::max(changed, nanoseconds(entry.st.st_ctim)) >= readAt)
                *changedSince = true;
            *text += '\t' + QByteArray::number(qint64(entry.st.st_size)) + '\t' + QByteArray::number(changed);
        }
        *text += '\n';
    }
}

// The std::set sorts the folders and folds duplicates, so the caller's order does not matter. A
// missing folder gets a line too, so the digest changes when it appears later.
QByteArray digestOf(const std::vector<QByteArray> &folders, bool stats, qint64 readAt, bool *changedSince)
{
    QByteArray text;
    for (const QByteArray &folder : std::set<QByteArray>(folders.begin(), folders.end())) {
        struct stat st;
        const bool there = ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        text += (there ? "folder\t" : "none\t") + folder + '\n';
        if (!there)
            continue;
        // Plugins installed as GStreamer read the folder: what it found may be half of it.
        if (changedSince && nanoseconds(st.st_mtim) >= readAt)
            *changedSince = true;
        describeFolder(folder, 1, stats, readAt, changedSince, &text);
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// A stamp's lines, when it is one of this version's.
struct StampText
{
    // The set's folder name without its path, then the two digests as hex: names is checked by
    // freshSet(), files by confirmSet().
    QByteArray set;
    QByteArray names;
    QByteArray files;
    std::vector<QByteArray> folders;
    std::vector<QByteArray> laterTypes;
};

std::optional<StampText> readStamp(const QByteArray &path)
{
    // A FIFO, a device or a link in its place is never opened through.
    const OwnFile stamp = OwnFile::open(QFile::decodeName(path), O_RDONLY, LongestStamp);
    QByteArray bytes;
    if (stamp.found() == OwnFile::Found::Refused)
        qCWarning(lcEngine).noquote() << "the plugin set's stamp is left alone:" << stamp.problem();
    if (!stamp.isOpen() || !stamp.readAll(&bytes))
        return std::nullopt;
    // The first four lines have fixed places and the rest may come in any order. The newline that
    // ends the text leaves an empty last element, so empty lines pass while any other unknown line
    // refuses the whole stamp.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 4 || lines[0] != StampHeader || !lines[1].startsWith("set\t")
        || !lines[2].startsWith("names\t") || !lines[3].startsWith("files\t"))
        return std::nullopt;
    StampText text{lines[1].mid(4), lines[2].mid(6), lines[3].mid(6), {}, {}};
    for (qsizetype i = 4; i < lines.size(); ++i) {
        // writeSet() percent-encodes these values, so a newline in a folder's name cannot break
        // the line format.
        if (lines[i].startsWith("later\t"))
            text.laterTypes.push_back(QByteArray::fromPercentEncoding(lines[i].mid(6)));
        else if (lines[i].startsWith("folder\t"))
            text.folders.push_back(QByteArray::fromPercentEncoding(lines[i].mid(7)));
        else if (!lines[i].isEmpty())
            return std::nullopt;
    }
    // With no folders the digests would cover nothing and match whatever is installed. The set's
    // name is joined to the cache path, so one with a slash is refused.
    if (text.folders.empty() || text.set.contains('/'))
        return std::nullopt;
    return text;
}

struct Stamp
{
    QByteArray path;
    QByteArray set; // the set's folder name
    qint64 writtenAt = 0;
};

// The stamps of this version in cache, the newest first; other files named so go.
std::vector<Stamp> stampsIn(const QByteArray &cache)
{
    std::vector<Stamp> stamps;
    const QDir dir(QFile::decodeName(cache));
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("set-*")}, QDir::Files | QDir::Hidden)) {
        const std::optional<StampText> stamp = readStamp(QFile::encodeName(info.filePath()));
        if (!stamp) {
            if (!info.isSymLink())
                QFile::remove(info.filePath()); // a stamp of another version, or torn
            continue;
        }
        stamps.push_back({QFile::encodeName(info.filePath()), stamp->set, info.lastModified().toMSecsSinceEpoch()});
    }
    std::sort(stamps.begin(), stamps.end(), [](const Stamp &a, const Stamp &b) { return a.writtenAt > b.writtenAt; });
    return stamps;
}

// Keeps the sets of the machines that made theirs last, this one's first.
void removeOldSets(const QByteArray &cache, const QByteArray &ours)
{
    std::set<QString> kept;
    int machines = 0;
    for (const Stamp &stamp : stampsIn(cache)) {
        // One place is held for our stamp wherever it comes in the list: if MachinesKept were 3,
        // ours and the two newest others would stay. A set whose stamp goes here is not in kept,
        // so the loop below removes its folder.
        if (stamp.path == ours || machines < pluginset::MachinesKept - 1) {
            machines += stamp.path == ours ? 0 : 1;
            kept.insert(QFile::decodeName(stamp.set));
        } else {
            QFile::remove(QFile::decodeName(stamp.path));
        }
    }
    const QDir dir(QFile::decodeName(cache));
    for (const QString &name : dir.entryList({QStringLiteral("plugins-*")}, QDir::Dirs | QDir::Files | QDir::Hidden)) {
        // The registry and the later folder share the set's name up to the dot:
        // "plugins-Ab12Cd.registry" and "plugins-Ab12Cd.later" both give "plugins-Ab12Cd", so they
        // stay or go with their set.
        const QString set = name.section(QLatin1Char('.'), 0, 0);
        if (kept.count(set))
            continue;
        // Only what a set is made of goes; a link or anything else put here is
        // left alone, never removed through.
        struct stat st;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            QDir(dir.filePath(name)).removeRecursively();
        else if (S_ISREG(st.st_mode))
            QFile::remove(dir.filePath(name));
        else
            qCWarning(lcEngine) << "left alone in the plugin sets' folder:" << path;
    }
}

// names is carried from one call to the next, so a plugin linked at start is not linked again in
// the later folder. On failure the links already made stay, and writeSet() removes them with their
// folders.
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

// The generic location holds no application name, so the path does not depend on what the
// application is called or whether that is set yet.
QByteArray cacheFolder()
{
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        + "/musicplayer/gstreamer";
}

QByteArray thisMachine()
{
    QByteArray id;
    for (const char *file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(file));
        // An empty file counts like a missing one, and the next is tried.
        if (f.open(QIODevice::ReadOnly) && !(id = f.readLine(128).trimmed()).isEmpty())
            break;
    }
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    // The id becomes part of a file name, so anything that could be a separator is replaced:
    // "my.host" turns into "my_host".
    for (char &c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    return id.isEmpty() ? QByteArray("unknown") : id.left(64);
}

QByteArray pluginNamesDigest(const std::vector<QByteArray> &folders)
{
    return digestOf(folders, false, 0, nullptr);
}

QByteArray pluginFilesDigest(const std::vector<QByteArray> &folders, qint64 readAt, bool *changedSince)
{
    return digestOf(folders, true, readAt, changedSince);
}

QByteArray registryOf(const QByteArray &set)
{
    return set + ".registry";
}

QByteArray laterFolderOf(const QByteArray &set)
{
    return set + ".later";
}

// Run at each start, so it compares only the cheap names digest. A plugin rewritten in place under
// the same inode passes here, and confirmSet() finds it later.
FreshSet freshSet(const QByteArray &cache, const QByteArray &machine)
{
    std::optional<StampText> stamp = readStamp(stampOf(cache, machine));
    if (!stamp || !isFolder(cache + '/' + stamp->set) || pluginNamesDigest(stamp->folders) != stamp->names
        || !linksHold(cache + '/' + stamp->set))
        return {};
    return {cache + '/' + stamp->set, std::move(stamp->laterTypes)};
}

bool confirmSet(const QByteArray &cache, const QByteArray &machine)
{
    const QByteArray path = stampOf(cache, machine);
    const std::optional<StampText> stamp = readStamp(path);
    if (stamp && pluginFilesDigest(stamp->folders) == stamp->files)
        return true;
    // Only the stamp goes, as this process may be running from the set. The next start finds no
    // stamp and has a set written, and removeOldSets() then clears the folder left without one.
    QFile::remove(QFile::decodeName(path));
    return false;
}

// Returns the new set's folder, or nothing when none was made. The stamp is written last because
// it alone makes a set count: a run cut short before it leaves a folder that freshSet() never
// looks at.
QByteArray writeSet(const QByteArray &cache, const QByteArray &machine, const PluginFiles &files,
                    const std::vector<QByteArray> &pluginFolders, qint64 readAt)
{
    bool changed = false;
    const QByteArray digest = pluginFilesDigest(pluginFolders, readAt, &changed);
    if (changed || pluginFolders.empty())
        return {};
    const QByteArray listed = pluginNamesDigest(pluginFolders);
    // The sets' folder is a real one, or no set is made.
    const OwnFile folder = OwnFile::folder(QFile::decodeName(cache), true);
    if (!folder.isOpen()) {
        if (folder.found() == OwnFile::Found::Refused)
            qCWarning(lcEngine).noquote() << "no plugin set is made:" << folder.problem();
        return {};
    }
    // mkdtemp fills in the X's within this array, so set holds the real name from here on.
    QByteArray set = cache + "/plugins-XXXXXX";
    if (!::mkdtemp(set.data())) {
        qCWarning(lcEngine) << "the plugin set could not be made:" << std::strerror(errno);
        return {};
    }
    QByteArray text = StampHeader + '\n' + "set\t" + fileName(set) + '\n' + "names\t" + listed + '\n' + "files\t"
        + digest + '\n';
    for (const QByteArray &folder : std::set<QByteArray>(pluginFolders.begin(), pluginFolders.end()))
        text += "folder\t" + folder.toPercentEncoding("/") + '\n';
    for (const QByteArray &type : std::set<QByteArray>(files.laterTypes.begin(), files.laterTypes.end()))
        text += "later\t" + type.toPercentEncoding("/") + '\n';
    std::set<QByteArray> names;
    const QByteArray later = laterFolderOf(set);
    // The start plugins must be linked first, as the first file of a name wins. The later folder
    // is made only when there is something to put in it.
    const bool linked = linkPlugins(set, files.atStart, names)
        && (files.later.empty() || (QDir().mkdir(QFile::decodeName(later)) && linkPlugins(later, files.later, names)));
    const QByteArray stampPath = stampOf(cache, machine);
    QString refused;
    if (!linked || !OwnFile::replace(folder.fd(), fileName(stampPath), text, &refused)) {
        if (!refused.isEmpty())
            qCWarning(lcEngine).noquote() << "the plugin set's stamp is left alone:" << refused;
        QDir(QFile::decodeName(set)).removeRecursively();
        QDir(QFile::decodeName(later)).removeRecursively();
        return {};
    }
    // Only after the stamp is in place: without it the new set would look abandoned and be removed
    // here.
    removeOldSets(cache, stampPath);
    return set;
}

} // namespace pluginset

void choosePluginSet()
{
    // A variable set to an empty value counts as the user's choice too.
    for (const char *name : UsersVariables)
        if (qEnvironmentVariableIsSet(name))
            return;
    pluginset::FreshSet set = pluginset::freshSet(pluginset::cacheFolder(), pluginset::thisMachine());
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

void confirmPluginSet()
{
    if (chosenUse == PluginSetUse::Own && !pluginset::confirmSet(pluginset::cacheFolder(), pluginset::thisMachine()))
        qCInfo(lcEngine) << "a plugin changed in place: the next start makes the plugin set anew";
}

// The environment is left as it is, so a set written here is first used by the next start.
void writePluginSet(const PluginFiles &files, const std::vector<QByteArray> &pluginFolders, qint64 readAt)
{
    if (chosenUse == PluginSetUse::ToBeWritten)
        pluginset::writeSet(pluginset::cacheFolder(), pluginset::thisMachine(), files, pluginFolders, readAt);
}

QByteArray laterPluginFolder()
{
    // Asked before every song is opened, on whichever thread opens it.
    static const QByteArray folder = [] {
        // Worked out once, at the first call, and then kept, so choosePluginSet() must have run
        // before it. C++ makes other threads wait while that first call is under way.
        const QByteArray later = pluginset::laterFolderOf(chosenSet.folder);
        return chosenUse == PluginSetUse::Own && isFolder(later) ? later : QByteArray();
    }();
    return folder;
}

// Empty unless a set of our own is in use. The reference stays valid for the whole run.
const std::vector<QByteArray> &laterMediaTypes()
{
    return chosenSet.laterTypes;
}
