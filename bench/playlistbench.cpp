// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one figure a line as "name: value unit".
#include "app/mainwindow.h"
#include "app/player.h"
#include "playback/mediaplayer.h"
#include "playlist/playlisteditor.h"
#include "playlist/playliststore.h"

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
    QFile f(PlaylistStore(folder).filePath());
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

    auto *media = new MediaPlayer;
    Player player(std::unique_ptr<MediaComponent>(media), dir.path());
    MainWindow window(player);
    auto *list = window.findChild<QListView *>(QStringLiteral("playlistView"));
    window.show();
    QCoreApplication::processEvents();

    const double reload = medianMs(51, [&] { window.session()->reload(true); }, [&] {
        window.session()->reload(true);
        list->doItemsLayout();
    });
    std::printf("reload_10001: %.3f ms\n", reload);

    const double repaint = medianMs(51, [] {}, [&] {
        window.session()->reload(true);
        list->doItemsLayout();
        list->viewport()->repaint();
    });
    std::printf("reload_and_paint_10001: %.3f ms\n", repaint);

    const PlaylistStore store(dir.path());
    std::vector<QByteArray> lines;
    const double parse = medianMs(51, [] {}, [&] { store.read(lines, PathTable::Capacity); });
    std::printf("read_10001: %.3f ms\n", parse);

    // Delete one entry: rewrite of songs.ini (flushed to disk) and reload.
    const double del = medianMs(31, [&] {
        writePlaylist(dir.path(), 10001);
        window.session()->reload(true);
        window.session()->selectRow(5000);
    }, [&] {
        window.editor()->deleteSelected();
        list->doItemsLayout();
    });
    std::printf("delete_10001: %.3f ms\n", del);

    // Ok in the folder window on a folder of 10000 songs: scan, write, reload.
    QTemporaryDir album;
    for (int i = 0; i < 10000; ++i) {
        QFile f(album.filePath(QStringLiteral("Track %1.mp3").arg(i, 5, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
    }
    const QByteArray albumPath = QFile::encodeName(album.path());
    const double scan = medianMs(11, [&] {
        writePlaylist(dir.path(), 0);
        window.session()->reload(true);
    }, [&] {
        window.editor()->addFolder(albumPath);
        list->doItemsLayout();
    });
    std::printf("scan_10000: %.3f ms\n", scan);

    std::printf("entries: %d count\n", window.session()->entryCount());
    std::printf("peak_rss: %.1f MiB\n", peakRssMiB());
    return 0;
}
