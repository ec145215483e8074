// SPDX-License-Identifier: GPL-3.0-or-later
// Writes where the player is without end until it is killed, each point
// another (its position counts the writes), and says each 16th on stdout.
//   resumechurn STATEFOLDER
#include "playback/resumestatefile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ResumeStateFile file(QString::fromLocal8Bit(argv[1]));
    ResumePoint point;
    point.durationMs = 600000;
    point.state = Playback::State::Playing;
    point.settled = true;
    for (qint64 i = 0;; ++i) {
        // Long and short ones, so that a torn file cannot pass for whole.
        point.path = "/m/song" + QByteArray(int(i % 7) * 300, 'x') + ".wav";
        point.row = int(i % 10001);
        point.positionMs = i;
        point.fileSize = i * 3;
        if (!file.write(point))
            return 1;
        if (i % 16 == 0) {
            std::printf("%lld\n", static_cast<long long>(i));
            std::fflush(stdout);
        }
    }
}
