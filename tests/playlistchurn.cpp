// SPDX-License-Identifier: GPL-3.0-or-later
// Changes a playlist without end until it is killed: appends a song, deletes
// an entry, adds a folder, over and over.  playlistchurn PROGRAMFOLDER SONGFOLDER
// With "sort" in place of SONGFOLDER it sorts, reverses and shuffles the list
// instead, as the list's commands do.
#include "playlist/folderscan.h"
#include "playlist/playlistarranger.h"
#include "playlist/playlistsession.h"
#include "playlist/playliststore.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray songs(argv[2]);
    if (songs == "sort") {
        PlaylistSession session(QString::fromLocal8Bit(argv[1]));
        PlaylistArranger arranger(session);
        QObject::connect(&arranger, &PlaylistArranger::message, [](const QString &text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::exit(1);
        });
        session.reload(true);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (unsigned i = 0;; ++i) {
            switch (i % 3) {
            case 0:
                arranger.sort(SortField::FileName, {});
                break;
            case 1:
                arranger.reverse();
                break;
            default:
                arranger.shuffle();
                break;
            }
        }
    }
    PlaylistStore store(QString::fromLocal8Bit(argv[1]));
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
