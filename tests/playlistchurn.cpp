// Changes a playlist without end until it is killed: appends a song, deletes
// an entry, adds a folder, over and over.  playlistchurn PROGRAMFOLDER SONGFOLDER
#include "app/module1.h"
#include "playlist/addfoldersongs.h"
#include "playlist/playlistedit.h"
#include "playlist/playlistfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Module1 module;
    module.folderpath = QByteArray(argv[2]);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) {
        QString error;
        switch (i % 4) {
        case 0:
            error = PlaylistEdit::appendSong(folder, "/m/new" + QByteArray::number(i) + ".mp3");
            break;
        case 1:
        case 2: {
            const PlaylistFile::ReadResult file = PlaylistFile::read(PlaylistFile::path(folder), 1 << 30);
            const int n = int(file.lines.size());
            if (n > 0) {
                const int p = int((i * 2654435761u) % unsigned(n));
                error = PlaylistEdit::deleteEntry(folder, p, file.lines[p]);
            }
            break;
        }
        default:
            error = AddFolderSongs(module, folder).error;
            break;
        }
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
}
