// SPDX-License-Identifier: GPL-3.0-or-later
// Appends COUNT lines "/TAG/i" to a playlist, one change at a time, and says
// of each whether it worked: "ok /TAG/i" or "failed /TAG/i".
//   playlistappender PROGRAMFOLDER TAG COUNT
#include "playlist/playliststore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    PlaylistStore store(QString::fromLocal8Bit(argv[1]));
    const QByteArray tag(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        const QByteArray line = '/' + tag + '/' + QByteArray::number(i);
        std::printf("%s %s\n", store.append(line).ok() ? "ok" : "failed", line.constData());
    }
    return 0;
}
