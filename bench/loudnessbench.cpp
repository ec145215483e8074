// SPDX-License-Identifier: GPL-3.0-or-later
// What measuring loudness costs, as CPU time of this process:
//   loudnessbench [MP3]
// With none named, a 3-minute stereo MP3 made here (GStreamer's LAME
// encoder) of a tone. Prints, medians of three runs:
//   decode_cpu            one plain decode of the song, as fast as it goes
//   measure_cpu           measuring it (the same decode and EBU R128), and
//   measure_wall          how long that took
//   measure_playing_cpu   measuring the MP3 as the next song while another
//   measure_playing_wall  plays (on a silent clocked output), and how long
//   cpu_playing           the MP3 playing with loudness off (what the player
//                         usually costs), in percent of one core
//   cpu_playing_measured  the MP3 playing at its measured gain
#include "playback/gstengine.h"
#include "playback/loudnessmeasure.h"
#include "playback/loudnessmeter.h"
#include "playback/mediaplayer.h"
#include "playback/songfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

bool runPipeline(const QByteArray &description)
{
    GstElement *pipeline = gst_parse_launch(description.constData(), nullptr);
    if (!pipeline)
        return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *msg =
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Percent of one core over ms, from now.
double cpuPercentOver(int ms)
{
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(ms);
    return 100 * (cpuSeconds() - before) / (clock.nsecsElapsed() / 1e9);
}

LoudnessSettings measuring(const QString &cache)
{
    LoudnessSettings s;
    s.cacheFolder = cache;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    QByteArray mp3 = argc > 1 ? QByteArray(argv[1]) : QFile::encodeName(dir.filePath(QStringLiteral("long.mp3")));
    const QByteArray tone = QFile::encodeName(dir.filePath(QStringLiteral("tone.wav")));
    if (argc <= 1) {
        std::fprintf(stderr, "making a 3-minute MP3...\n");
        if (!runPipeline("audiotestsrc freq=440 volume=0.3 samplesperbuffer=4410 num-buffers=1800 "
                         "! audio/x-raw,rate=44100,channels=2 ! lamemp3enc ! filesink location=" + mp3))
            return 1;
    }
    if (!runPipeline("audiotestsrc freq=330 volume=0.3 samplesperbuffer=4410 num-buffers=400 "
                     "! audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location=" + tone))
        return 1;

    std::vector<double> decode, measure, wall, playing, whileMeasuring, whileWall, measured;
    for (int run = 0; run < 3; ++run) {
        QString reason;
        const SongFile song = SongFile::open(mp3, &reason);
        double before = cpuSeconds();
        runPipeline("uridecodebin uri=" + song.uri()
                    + " ! audioconvert ! audio/x-raw,format=F32LE ! fakesink sync=false");
        decode.push_back(cpuSeconds() - before);
        const std::atomic<bool> cancel{false};
        before = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        if (!measureLoudness(song.uri(), cancel))
            return 1;
        measure.push_back(cpuSeconds() - before);
        wall.push_back(clock.nsecsElapsed() / 1e9);

        {
            MediaPlayer media(GstEngine::Output::Silent);
            media.setLoudness(LoudnessSettings::off());
            media.setFileName(mp3);
            media.play();
            wait(2000);
            playing.push_back(cpuPercentOver(5000));
        }
        QTemporaryDir cache;
        MediaPlayer media(GstEngine::Output::Silent);
        media.setLoudness(measuring(cache.path()));
        QEventLoop done;
        QObject::connect(media.songFacts(), &SongFactsReader::measured, &done, [&](const QByteArray &path) {
            if (path == mp3)
                done.quit();
        });
        media.setFileName(tone);
        media.play();
        wait(1000);
        const double start = cpuSeconds();
        clock.restart();
        media.setUpcoming({{mp3, 1, -1, nextSequenceSerial()}});
        done.exec();
        whileMeasuring.push_back(cpuSeconds() - start);
        whileWall.push_back(clock.nsecsElapsed() / 1e9);
        media.setFileName(mp3);
        media.play();
        wait(2000);
        measured.push_back(cpuPercentOver(5000));
    }
    std::printf("decode_cpu: %.3f s\n", median(decode));
    std::printf("measure_cpu: %.3f s\n", median(measure));
    std::printf("measure_wall: %.3f s\n", median(wall));
    std::printf("measure_playing_cpu: %.3f s\n", median(whileMeasuring));
    std::printf("measure_playing_wall: %.3f s\n", median(whileWall));
    std::printf("cpu_playing: %.2f %%\n", median(playing));
    std::printf("cpu_playing_measured: %.2f %%\n", median(measured));
    return 0;
}
