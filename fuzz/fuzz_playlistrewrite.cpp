// SPDX-License-Identifier: GPL-3.0-or-later
// Delete and append on any playlist: the entry named goes (and only it),
// the rest stays in order, and the file is whole lines ending in CR LF.
#include "playlist/playliststore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // In memory where there is such a folder: every change is flushed to disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/musicplayer-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/musicplayer-fuzz-XXXXXX"));
    static PlaylistStore store(dir.path());
    const int position = data[0] | (data[1] << 8);
    const QByteArray content(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QFile file(store.filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
    file.close();

    std::vector<QByteArray> before;
    if (!store.read(before, INT_MAX).ok())
        return 0; // refused: nothing to rewrite
    const QByteArray target = before.empty() ? QByteArray("/none") : before[size_t(position) % before.size()];
    if (!store.remove(position % 64, target).ok())
        std::abort();
    std::vector<QByteArray> after;
    if (!store.read(after, INT_MAX).ok())
        std::abort();
    const QByteArray written = readFile(store.filePath());
    if (!written.isEmpty() && !written.endsWith("\r\n"))
        std::abort();
    // after is before with exactly one line equal to target taken out.
    const bool present = !before.empty();
    if (after.size() + (present ? 1 : 0) != before.size())
        std::abort();
    size_t j = 0;
    bool skipped = false;
    for (size_t i = 0; i < before.size(); ++i) {
        if (!skipped && present && (j == after.size() || before[i] != after[j])) {
            if (before[i] != target)
                std::abort();
            skipped = true;
            continue;
        }
        if (j >= after.size() || before[i] != after[j])
            std::abort();
        ++j;
    }
    // And an append adds one line at the end, whatever was there.
    const QByteArray song = "/fuzz/added.mp3";
    if (!store.append(song).ok())
        std::abort();
    std::vector<QByteArray> appended;
    if (!store.read(appended, INT_MAX).ok() || appended.size() != after.size() + 1 || appended.back() != song)
        std::abort();
    return 0;
}
