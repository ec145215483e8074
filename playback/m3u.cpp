// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/m3u.h"

#include "playlist/streamurl.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Far above any song list; a larger file is no list.
constexpr qint64 MaxListBytes = 16 << 20;

// "/music/a.m3u" gives "/music"; a file in the root, or a path with no slash at all, gives "/".
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Links are resolved so that one list reached by two names compares equal in read(). A path that
// does not resolve is returned as it is.
QByteArray canonical(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray result(real);
    std::free(real);
    return result;
}

QString shown(const QByteArray &path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

bool read(const QByteArray &path, std::vector<QByteArray> &chain, M3uEntries &out)
{
    const QByteArray self = canonical(path);
    for (const QByteArray &open : chain) {
        if (open == self) {
            // The back of chain is the list that named this one: A naming A lists itself, while A
            // naming B naming A is a loop.
            out.error = self == chain.back()
                            ? QCoreApplication::translate("M3u", "The playlist %1 lists itself.").arg(shown(path))
                            : QCoreApplication::translate("M3u", "The playlist %1 forms a loop with %2.")
                                  .arg(shown(chain.front()), shown(path));
            return false;
        }
    }
    struct stat st;
    // A list on the network is never fetched, nor looked for on the disk.
    if (isStreamUrl(path) || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > MaxListBytes) {
        out.error = QCoreApplication::translate("M3u", "The playlist %1 cannot be read.").arg(shown(path));
        return false;
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QCoreApplication::translate("M3u", "The playlist %1 cannot be read.").arg(shown(path));
        return false;
    }
    // Popped again at the end, so a list may appear twice in a row; only one that is still being
    // read counts as a loop.
    chain.push_back(self);
    const QByteArray folder = folderOf(path);
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3); // m3u8 may start with a byte-order mark
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Tested before isM3u(), so a station's URL ending in .m3u8 is not opened as a file.
        if (hasStreamScheme(line)) {
            // A station: played as a stream entry, never read as a list.
            if (const StreamUrl stream = streamUrl(line); stream.ok())
                out.songs.push_back(stream.path);
            continue;
        }
        QByteArray entry = line;
        if (line.startsWith("file://")) {
            entry = QByteArray::fromPercentEncoding(QUrl::fromEncoded(line).path(QUrl::FullyEncoded).toLatin1());
        } else if (!line.startsWith('/')) {
            entry = folder + '/' + line;
        }
        if (isM3u(entry)) {
            // One nested list that fails refuses the whole playlist.
            if (!read(entry, chain, out))
                return false;
            continue;
        }
        out.songs.push_back(entry);
    }
    chain.pop_back();
    return true;
}

} // namespace

bool isM3u(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".m3u") || lower.endsWith(".m3u8");
}

M3uEntries readM3u(const QByteArray &path)
{
    M3uEntries out;
    std::vector<QByteArray> chain;
    if (!read(path, chain, out)) {
        // Drops the songs gathered before the failure.
        out.songs.clear();
        return out;
    }
    if (out.songs.empty())
        out.error = QCoreApplication::translate("M3u", "The playlist %1 lists no songs.").arg(shown(path));
    return out;
}
