// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/folderscan.h"

#include "playlist/songtitle.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Tells a song by the text after the last "." of the full path, upper-cased: "/a/b.mp3" gives
// "MP3". For "/x.y/song" it gives "Y/SONG", which matches nothing, so a dot in a folder's name
// does no harm. songFilesIn() filters with this, and addFolderSongs() passes its result on to the
// store.
bool isSong(const QByteArray &path, bool allTypes)
{
    const qsizetype dot = path.lastIndexOf('.');
    const QByteArray ext = (dot < 0 ? path : path.mid(dot + 1)).toUpper();
    if (ext == "MP3" || ext == "WAV")
        return true;
    return allTypes && (ext == "MP1" || ext == "MP2" || ext == "CDA" || ext == "SND");
}

} // namespace

std::vector<QByteArray> songFilesIn(const QByteArray &folder, bool allTypes, QString *error, int *skipped)
{
    if (skipped)
        *skipped = 0;
    std::vector<QByteArray> found;
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        // Kept at once, since the calls that build the message may overwrite errno.
        const int err = errno;
        if (error)
            *error = QCoreApplication::translate("FolderScan", "The folder %1 cannot be read: %2")
                         .arg(shownPath(folder), QString::fromLocal8Bit(std::strerror(err)));
        return found;
    }
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray path = prefix + entry->d_name;
        // A plain file needs no stat. Links and entries of unknown type do: stat() follows a link,
        // so a link to a song counts and a dangling one is left out.
        if (entry->d_type != DT_REG) {
            struct stat st;
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        if (!isSong(path, allTypes))
            continue;
        // Looked at after isSong(), so skipped counts songs and not other files.
        if (PlaylistStore::hasLineBreak(path)) {
            if (skipped)
                ++*skipped;
            continue;
        }
        found.push_back(path);
    }
    ::closedir(dir);
    // readdir() gives no useful order. Names that differ in case alone are ordered by their bytes,
    // "A.mp3" before "a.mp3", so the result is the same each time.
    std::sort(found.begin(), found.end(), [](const QByteArray &a, const QByteArray &b) {
        const int c = ::strcasecmp(a.constData(), b.constData());
        return c != 0 ? c < 0 : a < b;
    });
    return found;
}

FolderScan addFolderSongs(PlaylistStore &store, const QByteArray &folder)
{
    FolderScan scan;
    if (folder.isEmpty()) {
        scan.clearList = true;
        return scan;
    }
    // Asked before append(), as it must describe the playlist as it was. The one answer decides
    // both clearList and the song types.
    const bool existed = store.exists();
    // Only the branch that appends to an existing playlist empties the list;
    // the list is empty whenever there is no playlist file.
    scan.clearList = existed;
    const std::vector<QByteArray> songs = songFilesIn(folder, existed, &scan.error, &scan.skipped);
    if (!scan.error.isEmpty())
        return scan;
    scan.error = store.append(songs).error();
    if (scan.error.isEmpty())
        scan.added = int(songs.size());
    return scan;
}
