// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <vector>

// GStreamer's registry names every plugin on the machine, and reading it
// makes an object for each of their thousand features, most of which this
// player drops again (see startGStreamer). The player keeps a plugin set of
// its own instead: a folder of links to the plugins it uses, with a registry
// of those alone, under its cache folder. A stamp beside it, one for each
// machine that shares the cache, names the plugin files as they were when it
// was made, so an install, an update or a removal shows even where folders
// keep no change time of their own (OSTree): at the start, by the names and
// inodes the folders list (an update renames a new file into place); once
// GStreamer has started, off the window's way, by each file's size and
// change time too. A change makes the (next) start read the whole registry
// once more and make the set anew. GStreamer itself notices a plugin in the
// set that changed, as it does for any plugin.
enum class PluginSetUse {
    None,        // GStreamer as the environment has it
    Own,         // the set, named to GStreamer
    ToBeWritten, // the whole registry this time; the set is made from it
};

// Called first thing in main(), before any thread starts: gst_init reads the
// set's place from the environment (programs started from here get the
// user's own, see programlauncher.h). Leaves GStreamer as it is when the
// user's environment already names its plugins or its registry.
void choosePluginSet();
PluginSetUse pluginSetUse();

// The files of the plugins the player uses: those read at the start, and
// those read when a song first wants them, with the media types only they
// take.
struct PluginFiles
{
    std::vector<QByteArray> atStart;
    std::vector<QByteArray> later;
    std::vector<QByteArray> laterTypes;
};

// With the set in use, once GStreamer has started: when a plugin file is
// not as the stamp says, to its size and change time, the stamp goes.
void confirmPluginSet();

// Made by startGStreamer() once it knows what the player uses: links to
// those plugins' files, and the state of every folder plugins came from.
// readAt (ns since the epoch) is when GStreamer began to read the folders.
void writePluginSet(const PluginFiles &files, const std::vector<QByteArray> &pluginFolders, qint64 readAt);

// With the set in use: the folder of the plugins read when wanted, and what
// only they take. Empty otherwise.
QByteArray laterPluginFolder();
const std::vector<QByteArray> &laterMediaTypes();

namespace pluginset {
// How many machines' sets one cache keeps: a home shared by more loses the
// set of the one that made its set longest ago.
constexpr int MachinesKept = 4;
// <cache>/musicplayer/gstreamer
QByteArray cacheFolder();
// This machine's name for its stamp: its machine id, or its host name.
QByteArray thisMachine();
// What the plugin files in folders (and their subfolders, as GStreamer reads
// them) are, as a digest, with which folders are there: their names and the
// inodes the folders list, read from the folders alone; or each file's name,
// size, change time and inode. changedSince, when given, says whether a
// file or a folder changed at readAt or after.
QByteArray pluginNamesDigest(const std::vector<QByteArray> &folders);
QByteArray pluginFilesDigest(const std::vector<QByteArray> &folders, qint64 readAt = 0, bool *changedSince = nullptr);
// The set machine's stamp in cache names, while the plugin files' names and
// inodes are as the stamp says: its folder, and the media types its later
// plugins take. An empty folder otherwise.
struct FreshSet
{
    QByteArray folder;
    std::vector<QByteArray> laterTypes;
};
FreshSet freshSet(const QByteArray &cache, const QByteArray &machine);
// Whether the plugin files are as machine's stamp says, to their sizes and
// change times; when not, the stamp goes.
bool confirmSet(const QByteArray &cache, const QByteArray &machine);
// A new set in cache for machine, named by its new stamp; its older set goes,
// and so do the sets of the machines beyond MachinesKept. The set's folder,
// or empty when it was not made: a plugin file changed at readAt or after,
// or the files could not be written (the old stamp then still holds).
QByteArray writeSet(const QByteArray &cache, const QByteArray &machine, const PluginFiles &files,
                    const std::vector<QByteArray> &pluginFolders, qint64 readAt);
// Where GStreamer keeps the registry of a set, and the set's later plugins.
QByteArray registryOf(const QByteArray &set);
QByteArray laterFolderOf(const QByteArray &set);
} // namespace pluginset
