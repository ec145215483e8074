#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/programfolder.h"
#include "playback/mediapanel.h"
#include "playlist/playlisteditor.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray("/");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("musicplayer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MUSICPLAYER_VERSION));
    // Before any window, so --help and a wrong option need no display.
    const CommandLine command = parseCommandLine(argc, argv, currentFolder());
    if (command.exitNow) {
        std::fputs(qPrintable(command.output), stdout);
        std::fputs(qPrintable(command.error), stderr);
        return command.exitCode;
    }

    QApplication app(argc, argv);
    QGuiApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("musicplayer"));

    const QString folder = programFolder();
    if (folder.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, appTitle(),
                        QObject::tr("There is no folder this user can write the playlist to."), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    MainWindow window(new MediaPanel, folder);
    window.centreOnScreen();
    window.show();
    if (!command.paths.empty())
        window.editor()->addPaths(command.paths, true);
    return app.exec();
}
