// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's picture as PNG icons for the hicolor theme:
//   iconrender OUTFOLDER SIZE...   OUTFOLDER/SIZExSIZE/apps/musicplayer.png
#include "ui/appicon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build needs no display
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (size <= 0 || !QDir().mkpath(folder) || !appIconImage(size).save(folder + QStringLiteral("/musicplayer.png"))) {
            std::fprintf(stderr, "iconrender: cannot write the %s icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
