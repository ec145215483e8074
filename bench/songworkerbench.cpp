// SPDX-License-Identifier: GPL-3.0-or-later
// What asking the song worker costs the player: ./build/bench/songworkerbench [SONG]
// (default: the test tone MP3). Prints, as "figure: value unit":
//   start_and_tags  the first request: the worker started, its answer, the tags
//   first_check     the first check: GStreamer starts in the worker
//   tags, check     a request to a worker that runs, medians of 21
//   verdict         SongChecker's verdict on a song not yet known (tags, then check)
#include "playback/songchecker.h"
#include "playback/songfile.h"
#include "playback/songworker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double askMs(SongWorker &worker, SongRequest kind, int fd)
{
    QElapsedTimer timer;
    timer.start();
    const SongWorker::Reply reply = worker.ask(kind, fd, std::chrono::seconds(10));
    if (reply.result != SongWorker::Result::Done)
        std::fprintf(stderr, "songworkerbench: no answer\n");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray path = argc > 1 ? QByteArray(argv[1]) : QByteArray(MUSICPLAYER_SOURCE_DIR "/tests/fixtures/tone.mp3");
    QString reason;
    const SongFile song = SongFile::open(path, &reason);
    if (!song.isOpen()) {
        std::fprintf(stderr, "songworkerbench: %s\n", qPrintable(reason));
        return 1;
    }
    SongWorker worker;
    std::printf("start_and_tags: %.1f ms\n", askMs(worker, SongRequest::Tags, song.fd()));
    std::printf("first_check: %.1f ms\n", askMs(worker, SongRequest::Check, song.fd()));
    for (SongRequest kind : {SongRequest::Tags, SongRequest::Check}) {
        std::vector<double> ms;
        for (int i = 0; i < 21; ++i)
            ms.push_back(askMs(worker, kind, song.fd()));
        std::printf("%s: %.1f ms\n", kind == SongRequest::Tags ? "tags" : "check", median(ms));
    }
    // A verdict from a checker whose worker runs: the song is new to it each time.
    SongChecker checker;
    checker.verdict(song.fd(), "/warm-up", std::chrono::seconds(10));
    std::vector<double> ms;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const SongVerdict verdict = checker.verdict(song.fd(), "/song" + QByteArray::number(i), std::chrono::seconds(10));
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (!verdict.known())
            std::fprintf(stderr, "songworkerbench: no verdict\n");
    }
    std::printf("verdict: %.1f ms\n", median(ms));
    return 0;
}
