// SPDX-License-Identifier: GPL-3.0-or-later
// What playing costs: the real main window and media panel in this process,
// playing an MP3 through a silent clocked output, or with --output auto
// through the machine's own output (its sound server, when one runs).
// Prints medians of fresh processes:
//   rss_playing_mp3   resident memory 2 s into the song
//   wakeups_playing   voluntary context switches a second, all threads, from
//                     2 s to 7 s into the song
//   first_sound_warm  Enter to the song playing, GStreamer's registry cache in place
//   first_sound_cold  the same with an empty registry cache (first start after an install)
// Enter comes one second after the window is shown, as a user's would. With
// no MP3 named, the test tone is played twelve times over (36 s).
//   playbench [--output silent|auto] [MP3]
#include "app/mainwindow.h"
#include "app/player.h"
#include "bench/residentmemory.h"
#include "playback/mediaplayer.h"
#include "playback/playbackcontroller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

long voluntarySwitches()
{
    long total = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream status(("/proc/self/task/" + task + "/status").toStdString());
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(24));
    }
    return total;
}

// One measurement in this process: prints "first_sound rss wakeups".
int child(const QString &song, GstEngine::Output output)
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("songs.ini")));
    if (!list.open(QIODevice::WriteOnly) || list.write(QFile::encodeName(song) + "\r\n") < 0)
        return 1;
    list.close();
    auto *media = new MediaPlayer(output);
    Player player(std::unique_ptr<MediaComponent>(media), dir.path());
    MainWindow window(player);
    window.show();
    QTimer::singleShot(0, &GstEngine::warmUp); // as the program does
    QElapsedTimer enter;
    double firstSound = -1;
    QObject::connect(&media->engine(), &GstEngine::playing, [&] {
        if (firstSound < 0)
            firstSound = enter.nsecsElapsed() / 1e6;
    });
    QTimer::singleShot(1000, [&] {
        window.session()->selectRow(0);
        enter.start();
        window.playback()->startSong(PlaybackController::Caller::Enter);
    });
    double rss = 0;
    long before = 0;
    QTimer::singleShot(3000, [&] {
        rss = rssMiB();
        before = voluntarySwitches();
    });
    QTimer::singleShot(8000, [&] {
        const double wakeups = (voluntarySwitches() - before) / 5.0;
        std::printf("%.3f %.1f %.1f\n", firstSound, rss, wakeups);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 4 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[3]),
                     QByteArray(argv[2]) == "auto" ? GstEngine::Output::Automatic : GstEngine::Output::Silent);
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString output = QStringLiteral("silent");
    if (args.size() >= 2 && args.first() == QLatin1String("--output")) {
        output = args.at(1);
        args = args.mid(2);
    }
    if ((output != QLatin1String("silent") && output != QLatin1String("auto")) || args.size() > 1) {
        std::fprintf(stderr, "usage: playbench [--output silent|auto] [MP3]\n");
        return 2;
    }
    QTemporaryDir registries;
    QString song;
    if (!args.isEmpty()) {
        song = args.first();
    } else {
        // MPEG audio frames follow one another: the tone, twelve times, is one longer song.
        QFile tone(QStringLiteral(MUSICPLAYER_SOURCE_DIR "/tests/fixtures/tone.mp3"));
        QFile longer(registries.filePath(QStringLiteral("tone36.mp3")));
        if (!tone.open(QIODevice::ReadOnly) || !longer.open(QIODevice::WriteOnly)
            || longer.write(tone.readAll().repeated(12)) < 0)
            return 1;
        song = longer.fileName();
    }
    std::vector<double> warm, cold, rss, wakeups;
    const int runs = 5;
    for (int i = 0; i < 2 * runs; ++i) {
        const bool fresh = i % 2 == 1;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (fresh)
            env.insert(QStringLiteral("GST_REGISTRY_1_0"), registries.filePath(QStringLiteral("fresh%1.bin").arg(i)));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), output, song});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            std::fprintf(stderr, "playbench: a run failed\n");
            return 1;
        }
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 3 || f[0].toDouble() < 0) {
            std::fprintf(stderr, "playbench: the song never played\n");
            return 1;
        }
        (fresh ? cold : warm).push_back(f[0].toDouble());
        if (!fresh) {
            rss.push_back(f[1].toDouble());
            wakeups.push_back(f[2].toDouble());
        }
    }
    std::printf("rss_playing_mp3: %.1f MiB\n", median(rss));
    std::printf("wakeups_playing: %.0f /s\n", median(wakeups));
    std::printf("first_sound_warm: %.1f ms\n", median(warm));
    std::printf("first_sound_cold: %.1f ms\n", median(cold));
    return 0;
}
