// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one figure a line as "name: value unit".
#include "app/jumptosongwindow.h"
#include "app/mainwindow.h"
#include "app/player.h"
#include "app/playlistactions.h"
#include "playback/sorttagreader.h"
#include "playback/tagcache.h"
#include "playback/mediaplayer.h"
#include "playlist/playlisteditor.h"
#include "playlist/playliststore.h"

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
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

    // Jump to Song: each keystroke of a query typed into its field, the
    // matching and the list of matches shown; the slowest of them.
    writePlaylist(dir.path(), 10001);
    window.session()->reload(true);
    const double openJump = medianMs(5, [&] { window.session()->reload(true); },
                                     [&] { window.playlistActions()->openJumpWindow(); });
    std::printf("jump_open_10001: %.3f ms\n", openJump);
    const double openAgain = medianMs(5, [] {}, [&] { window.playlistActions()->openJumpWindow(); });
    std::printf("jump_open_again_10001: %.3f ms\n", openAgain);
    JumpToSongWindow *jump = window.playlistActions()->jumpWindow();
    // Each round's slowest keystroke; the median of them stands for a
    // machine that is not busy with something else at that moment.
    std::vector<double> slowestOfRound;
    for (int round = 0; round < 9; ++round) {
        double slowest = 0;
        const QString query = QStringLiteral("some album 05000 title");
        jump->searchField()->clear();
        for (qsizetype n = 1; n <= query.size(); ++n) {
            QElapsedTimer t;
            t.start();
            jump->searchField()->setText(query.left(n));
            slowest = std::max(slowest, t.nsecsElapsed() / 1e6);
        }
        for (qsizetype n = query.size() - 1; n >= 0; --n) { // and erased again
            QElapsedTimer t;
            t.start();
            jump->searchField()->setText(query.left(n));
            slowest = std::max(slowest, t.nsecsElapsed() / 1e6);
        }
        slowestOfRound.push_back(slowest);
    }
    std::sort(slowestOfRound.begin(), slowestOfRound.end());
    jump->hide();
    std::printf("jump_keystroke_slowest_10001: %.3f ms\n", slowestOfRound[slowestOfRound.size() / 2]);
    std::printf("jump_keystroke_slowest_any_round_10001: %.3f ms\n", slowestOfRound.back());

    // A move by one place: the safe write of the new order and the reload.
    PlaylistArranger &arranger = player.arranger();
    const double move = medianMs(31, [&] { window.session()->selectRow(5000); }, [&] {
        arranger.moveSelectedBy(1);
        list->doItemsLayout();
    });
    std::printf("move_10001: %.3f ms\n", move);

    // Sort by Title with every title known, as after the tags are read.
    QHash<QByteArray, SortTags> titles;
    for (const QByteArray &path : arranger.paths())
        titles.insert(path, SortTags{QStringLiteral("Title %1").arg(20000 - path.mid(40, 5).toInt()), {}, {}, 0, 0});
    const double sortTitle = medianMs(11, [&] { window.editor()->undo(); }, [&] {
        arranger.sort(SortField::Title, [&](const QByteArray &path) { return titles.value(path); });
        list->doItemsLayout();
    });
    std::printf("sort_title_10001: %.3f ms\n", sortTitle);

    // The tags of 10001 songs looked up in the cache (a stat each), off the main thread.
    {
        auto cache = std::make_shared<TagCache>();
        QTemporaryDir songs;
        std::vector<QByteArray> files;
        for (int i = 0; i < 10001; ++i) {
            const QString name = songs.filePath(QStringLiteral("%1.wav").arg(i));
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.close();
            files.push_back(QFile::encodeName(name));
            struct stat st;
            ::stat(files.back().constData(), &st);
            cache->insert({files.back(), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec},
                          SortTags{QStringLiteral("Title %1").arg(i), {}, {}, 0, 0});
        }
        SortTagReader reader(cache);
        const double lookup = medianMs(5, [] {}, [&] {
            QEventLoop loop;
            QObject::connect(&reader, &SortTagReader::done, &loop, &QEventLoop::quit);
            reader.read(files);
            loop.exec();
        });
        std::printf("sort_tags_cached_lookup_10001: %.3f ms\n", lookup);
    }

    // Undo of a Clear List of 10001 entries: the whole list written back.
    const double undoClear = medianMs(31, [&] { window.editor()->clearPlaylist(); }, [&] {
        window.editor()->undo();
        list->doItemsLayout();
    });
    std::printf("undo_clear_10001: %.3f ms\n", undoClear);

    // What 100 steps of the history hold at 10001 entries: the heaviest
    // kinds, each rewriting the whole order.
    {
        QTemporaryDir fresh;
        writePlaylist(fresh.path(), 10001);
        PlaylistSession session(fresh.path());
        PlaylistArranger steps(session);
        session.reload(true);
        for (int i = 0; i < 100; ++i) {
            switch (i % 4) {
            case 0: steps.shuffle(); break;
            case 1: steps.sort(SortField::Path, {}); break;
            case 2: steps.reverse(); break;
            default: session.selectRow(0); steps.moveSelectedToEnd(); break;
            }
        }
        std::printf("history_steps: %d count\n", session.history().stepCount());
        std::printf("history_100_steps_10001: %.1f MiB\n", session.history().bytes() / 1048576.0);
        std::printf("history_bound: %.0f MiB\n", PlaylistHistory::MaxBytes / 1048576.0);
    }

    std::printf("entries: %d count\n", window.session()->entryCount());
    std::printf("peak_rss: %.1f MiB\n", peakRssMiB());
    return 0;
}
