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
