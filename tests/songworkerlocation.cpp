// SPDX-License-Identifier: GPL-3.0-or-later
// Every test's players use the song worker of this build, which is not
// beside the test's program.
#include "playback/songworker.h"

#include <QCoreApplication>

namespace {

void useBuiltSongWorker()
{
    SongWorker::setProgram(QStringLiteral(SONGWORKER_PATH));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useBuiltSongWorker)
