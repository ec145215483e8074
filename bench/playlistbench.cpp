// Prints one figure a line as "name: value unit".
#include "app/module1.h"
#include "app/player.h"
#include "playback/mediapanel.h"
#include "playlist/addfoldersongs.h"
#include "playlist/playlistcommands.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void writePlaylist(const QString &folder, int entries)
{
    QByteArray data;
    for (int i = 0; i < entries; ++i)
        data += "/home/user/Music/Some Artist/Some Album/" + QByteArray::number(i).rightJustified(5, '0')
                + " - A Song Title.mp3\r\n";
    QFile f(PlaylistFile::path(folder));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    f.flush();
    ::fsync(f.handle()); // as the player leaves it: already on disk
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    writePlaylist(dir.path(), 10001);

    auto module = std::make_unique<Module1>();
    player window(*module, new MediaPanel, dir.path());
    window.show();
    QCoreApplication::processEvents();

    const double reload = medianMs(51, [&] { window.clearList(); }, [&] {
        window.Form_Load();
        window.slist->doItemsLayout();
    });
    std::printf("reload_10001: %.3f ms\n", reload);

    const double repaint = medianMs(51, [&] { window.clearList(); }, [&] {
        window.Form_Load();
        window.slist->doItemsLayout();
        window.slist->viewport()->repaint();
    });
    std::printf("reload_and_paint_10001: %.3f ms\n", repaint);

    PathTable songs;
    const double parse = medianMs(51, [] {}, [&] { PlaylistFile::load(dir.path(), songs); });
    std::printf("read_10001: %.3f ms\n", parse);

    // Delete one entry: rewrite of songs.ini (flushed to disk) and reload.
    const double del = medianMs(31, [&] {
        writePlaylist(dir.path(), 10001);
        window.clearList();
        window.Form_Load();
        window.selectPosition(5000);
    }, [&] {
        window.commands()->del_Click();
        window.slist->doItemsLayout();
    });
    std::printf("delete_10001: %.3f ms\n", del);

    // Ok in the folder window on a folder of 10000 songs: scan, write, reload.
    QTemporaryDir album;
    for (int i = 0; i < 10000; ++i) {
        QFile f(album.filePath(QStringLiteral("Track %1.mp3").arg(i, 5, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
    }
    module->folderpath = QFile::encodeName(album.path());
    const double scan = medianMs(11, [&] {
        writePlaylist(dir.path(), 0);
        window.clearList();
        window.Form_Load();
    }, [&] {
        if (AddFolderSongs(*module, dir.path()).clearList)
            window.clearList();
        window.Form_Load();
        window.slist->doItemsLayout();
    });
    std::printf("scan_10000: %.3f ms\n", scan);

    std::printf("entries: %d count\n", window.slistModel->rowCount());
    std::printf("peak_rss: %.1f MiB\n", peakRssMiB());
    return 0;
}
