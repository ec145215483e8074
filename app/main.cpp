#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/mprisservice.h"
#include "app/programfolder.h"
#include "playback/mediapanel.h"
#include "playlist/playlisteditor.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"
#include "ui/clickablelabel.h"
#include "ui/lazyiconstyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <QTimer>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray("/");
}

// Takes the player's name on the session bus; false when another player has
// it (or there is no bus).
bool takeBusName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        MprisService::ServiceName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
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
    // The style the user chose, with its icons read only once shown.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
    installAccessibleFactories();
    QGuiApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("musicplayer"));

    // One player on the desktop: a second start hands its files to the first.
    const bool onBus = QDBusConnection::sessionBus().isConnected();
    const bool ownsName = onBus && takeBusName();
    if (onBus && !ownsName) {
        for (int attempt = 0; attempt < 30; ++attempt) { // the first may still be starting
            if (handToRunningPlayer(command.paths))
                return 0;
            QThread::msleep(100);
        }
        // It never answered: this one runs on its own, off the bus.
    }

    const QString folder = programFolder();
    if (folder.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, appTitle(),
                        QObject::tr("There is no folder this user can write the playlist to."), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    auto *media = new MediaPanel;
    MainWindow window(media, folder);
    MprisService mpris(window, *media);
    if (ownsName)
        mpris.registerOn(QDBusConnection::sessionBus().name());
    window.centreOnScreen();
    window.show();
    // Once the window is up, GStreamer starts beside it, ready for the first Enter.
    QTimer::singleShot(0, &GstEngine::warmUp);
    if (!command.paths.empty())
        window.editor()->addPaths(command.paths, true);
    return app.exec();
}
