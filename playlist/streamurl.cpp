// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/streamurl.h"

bool isStreamUrl(const QByteArray &path)
{
    return path.startsWith("http://") || path.startsWith("https://");
}
