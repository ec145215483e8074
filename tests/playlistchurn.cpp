// SPDX-License-Identifier: GPL-3.0-or-later
// Changes a playlist without end until it is killed: appends a song, deletes
// an entry, adds a folder, over and over.  playlistchurn PROGRAMFOLDER SONGFOLDER
#include "playlist/folderscan.h"
#include "playlist/playliststore.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    PlaylistStore store(QString::fromLocal8Bit(argv[1]));
    const QByteArray songs(argv[2]);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) {
        QString error;
        switch (i % 4) {
        case 0:
            error = store.append(QByteArray("/m/new" + QByteArray::number(i) + ".mp3")).error();
            break;
        case 1:
        case 2: {
            std::vector<QByteArray> lines;
            error = store.read(lines, INT_MAX).error();
            const int n = int(lines.size());
            if (error.isEmpty() && n > 0) {
                const int p = int((i * 2654435761u) % unsigned(n));
                error = store.remove(p, lines[p]).error();
            }
            break;
        }
        default:
            error = addFolderSongs(store, songs).error;
            break;
        }
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
}
