// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist reader on any file content: never a crash, and every line it
// gives is one line of the file, in order, at most the table's size.
#include "playlist/pathtable.h"
#include "playlist/playliststore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // In memory where there is such a folder: every change is flushed to disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/musicplayer-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/musicplayer-fuzz-XXXXXX"));
    static PlaylistStore store(dir.path());
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    QFile file(store.filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
    file.close();

    std::vector<QByteArray> lines;
    const StoreResult result = store.read(lines, PathTable::Capacity);
    if (!result.ok()) {
        if (!lines.empty())
            std::abort(); // a refused file gives no entries
        return 0;
    }
    if (lines.size() > size_t(PathTable::Capacity))
        std::abort();
    qsizetype at = 0;
    for (const QByteArray &line : lines) {
        if (line.contains('\n') || content.indexOf(line, at) != at)
            std::abort();
        at += line.size();
        if (at < content.size() && content.at(at) == '\r')
            ++at;
        if (at < content.size() && content.at(at) != '\n')
            std::abort();
        ++at;
    }
    return 0;
}
