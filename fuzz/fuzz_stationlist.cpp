// SPDX-License-Identifier: GPL-3.0-or-later
// A .pls or .xspf handed in (the first byte chooses which), and the same
// bytes as a station's URL: never a crash; a refused list gives no entries;
// no more entries than the playlist holds; a URL taken is an http or https
// one with no blank or control character, taken again as it is, and named
// with no control character and without its user name and password.
#include "playlist/foreignlist.h"
#include "playlist/pathtable.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

void checkStation(const QByteArray &text)
{
    const StreamUrl stream = streamUrl(text);
    if (!stream.ok()) {
        if (!stream.path.isEmpty())
            std::abort();
        return;
    }
    if (!isStreamUrl(stream.path) || streamUrl(stream.path).path != stream.path)
        std::abort();
    for (const char c : stream.path)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
            std::abort();
    const QString title = displayText(songTitle(stream.path));
    for (const QChar c : title)
        if (c.category() == QChar::Other_Control)
            std::abort();
    // Named as if it had no user name and password.
    QUrl bare = QUrl::fromEncoded(stream.path);
    bare.setUserInfo(QString());
    if (songTitle(stream.path) != songTitle(bare.toEncoded()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/musicplayer-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/musicplayer-fuzz-XXXXXX"));
    const QByteArray content(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString path = dir.filePath(data[0] & 1 ? QStringLiteral("list.xspf") : QStringLiteral("list.pls"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
    file.close();

    const ForeignList list = readForeignList(QFile::encodeName(path));
    if (!list.error.isEmpty() && (!list.entries.empty() || !list.refused.isEmpty()))
        std::abort();
    if (list.entries.size() > size_t(PathTable::Capacity))
        std::abort();
    for (const QByteArray &entry : list.entries) {
        if (hasStreamScheme(entry))
            checkStation(entry);
        else if (!entry.startsWith('/'))
            std::abort(); // a file is given by its full path
    }
    checkStation(content);
    return 0;
}
