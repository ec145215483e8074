// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/songtitle.h"

QByteArray songTitle(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString displayText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString shownPath(const QByteArray &path, int max)
{
    // Cut before decoding: a name may be far longer than any box.
    if (path.size() <= max)
        return displayText(path);
    const int half = max / 2;
    QString head = displayText(path.left(half));
    QString tail = displayText(path.right(half));
    return head + QChar(0x2026) + tail;
}
