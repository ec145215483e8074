// SPDX-License-Identifier: GPL-3.0-or-later
// What a stream costs, from the tests' own station on 127.0.0.1, on the real
// engine with a silent clocked output. Prints medians of several runs:
//   first_sound_ms     Return (play) to the stream playing, GStreamer warm
//   heard_ms           Return to half a second of it played (first sound + 500)
//   back_after_ms      the station's return, 3 s after it went, to the
//                      stream playing again with nothing pressed (the
//                      schedule's next try included)
//   rss_growth_kib     resident memory after 2,000 title changes, less
//                      what it was after the first 100
//   streambench [first|back|titles]
#include "bench/residentmemory.h"
#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "tests/streamfaultserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 7;
constexpr int Bound = 30000;

bool waitUntil(const std::function<bool()> &done, int ms = Bound)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

struct Rig
{
    StreamFaultServer server;
    GstEngine engine{GstEngine::Output::Silent};
    ListPlayer list{engine};
    bool playing = false;
    bool heard = false;

    Rig()
    {
        server.listen();
        QObject::connect(&engine, &Engine::playing, [this] { playing = true; });
        QObject::connect(&engine, &Engine::heard, [this] { heard = true; });
        QObject::connect(&engine, &Engine::reconnectingChanged, [this](bool on) { playing = !on; });
    }
    bool start(const QByteArray &path)
    {
        playing = heard = false;
        list.setFile(server.url(path));
        list.play();
        return waitUntil([this] { return playing; });
    }
};

int firstSound()
{
    Rig rig;
    if (!rig.start("/plays")) // GStreamer started, its plugins read
        return 1;
    rig.list.stop();
    std::vector<qint64> times;
    std::vector<qint64> heard;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!rig.start("/plays"))
            return 1;
        times.push_back(timer.elapsed());
        if (!waitUntil([&] { return rig.heard; }))
            return 1;
        heard.push_back(timer.elapsed());
        rig.list.stop();
    }
    std::printf("first_sound_ms %lld\nheard_ms %lld\n", static_cast<long long>(median(times)),
                static_cast<long long>(median(heard)));
    return 0;
}

int backAfter()
{
    Rig rig;
    std::vector<qint64> times;
    for (int i = 0; i < 3; ++i) {
        if (!rig.start("/plays"))
            return 1;
        waitUntil([] { return false; }, 1000);
        rig.server.stop();
        if (!waitUntil([&] { return rig.engine.isReconnecting(); }))
            return 1;
        waitUntil([] { return false; }, 3000);
        QElapsedTimer timer;
        timer.start();
        rig.server.listen();
        if (!waitUntil([&] { return !rig.engine.isReconnecting(); }))
            return 1;
        times.push_back(timer.elapsed());
        rig.list.stop();
    }
    std::printf("back_after_ms %lld\n", static_cast<long long>(median(times)));
    return 0;
}

int titles()
{
    Rig rig;
    // 400 bytes of 8 kHz sound between titles: twenty a second.
    rig.server.setTitlesEveryBlock(400);
    int changes = 0;
    QObject::connect(&rig.engine, &Engine::tagsChanged, [&] { ++changes; });
    if (!rig.start("/titles"))
        return 1;
    if (!waitUntil([&] { return changes >= 100; }, 120000))
        return 1;
    const double before = rssMiB();
    if (!waitUntil([&] { return changes >= 2000; }, 300000))
        return 1;
    const double after = rssMiB();
    std::printf("title_changes %d\nrss_growth_kib %.0f\n", changes, (after - before) * 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int result = 0;
    if (what.isEmpty() || what == u"first")
        result |= firstSound();
    if (what.isEmpty() || what == u"back")
        result |= backAfter();
    if (what.isEmpty() || what == u"titles")
        result |= titles();
    return result;
}
