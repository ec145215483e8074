// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/songtitle.h"

#include "playlist/streamurl.h"

// Makes the short and long texts under which a playlist entry is shown, treating stream addresses
// apart from file paths.
QByteArray songTitle(const QByteArray &path)
{
    if (isStreamUrl(path))
        return streamTitle(path);
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString displayText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString shownPath(const QByteArray &path, int max)
{
    if (isStreamUrl(path)) {
        const QByteArray bare = withoutUserInfo(QString::fromLatin1(path)).toLatin1();
        // The second call finds no user name left to remove, so it goes no deeper.
        if (bare != path)
            return shownPath(bare, max);
    }
    // Cut before decoding: a name may be far longer than any box.
    if (path.size() <= max)
        return displayText(path);
    // Counts bytes: 120 gives 60 from each end.
    const int half = max / 2;
    QString head = displayText(path.left(half));
    QString tail = displayText(path.right(half));
    return head + QChar(0x2026) + tail;
}
