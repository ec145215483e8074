// Prints one figure a line as "name: value unit".
#include "app/module1.h"
#include "app/player.h"
#include "playback/mediapanel.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <sys/resource.h>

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
    std::printf("read_and_format_10001: %.3f ms\n", parse);

    std::printf("entries: %d count\n", window.slistModel->rowCount());
    std::printf("peak_rss: %.1f MiB\n", peakRssMiB());
    return 0;
}
