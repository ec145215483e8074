#pragma once

#include "playback/randomsource.h"
#include "playlist/pathtable.h"

#include <QByteArray>
#include <QString>

#include <memory>

// State shared by the windows for the whole run; nothing of it is saved.
struct Module1
{
    PathTable songs;
    QByteArray curfile;  // full path of the song last started
    QString titletext;   // "Playing Song Title:" and the title, for the marquee
    QByteArray folderpath; // folder last chosen in the folder window, as the file system's bytes
    // Flags: -1 on, 0 off.
    qint16 repeatmode = 0;
    qint16 intromode = 0;
    qint16 randommode = 0;
    // The run's one generator; never seeded by the program.
    std::unique_ptr<RandomSource> random = std::make_unique<DefaultRandom>();
};
