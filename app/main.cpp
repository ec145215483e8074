// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/desktopintegration.h"
#include "app/mainwindow.h"
#include "app/mprisservice.h"
#include "app/player.h"
#include "app/playersettings.h"
#include "app/programfolder.h"
#include "app/sessionend.h"
#include "app/singleinstance.h"
#include "app/translations.h"
#include "playback/gstpluginset.h"
#include "playback/mediapanel.h"
#include "playback/mediaplayer.h"
#include "playback/resumerecorder.h"
#include "playback/resumestarter.h"
#include "playback/resumestatefile.h"
#include "playlist/pathtable.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"
#include "ui/clickablelabel.h"
#include "ui/lazyiconstyle.h"
#include "ui/programlauncher.h"

#include <QApplication>
#include <QDBusConnection>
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

// The media player at the volume and loudness of the last run; the volume
// set from now on is kept for the next.
std::unique_ptr<MediaPlayer> mediaPlayer(PlayerSettings &settings)
{
    auto media = std::make_unique<MediaPlayer>();
    media->setLoudness(settings.loudness());
    media->setVolume(settings.volume());
    QObject::connect(media.get(), &MediaComponent::volumeChanged, media.get(),
                     [&settings](int percent) { settings.setVolume(percent); });
    return media;
}

// What this start does with where the last run was (only read when asked for).
ResumeAction resumeAction(ResumeMode mode, const ResumeStateFile &file, const PlaylistSession &session)
{
    if (mode == ResumeMode::Off)
        return {};
    std::vector<QByteArray> entries;
    for (int i = 0; i < qMin(session.entryCount(), PathTable::Capacity); ++i)
        entries.push_back(session.songs().at(i));
    return ResumeRules::decide(mode, file.read(), entries, &FileFacts::of);
}

} // namespace

int main(int argc, char *argv[])
{
    // First, while this is the only thread: the user's environment as it
    // came, for the programs started from here, then GStreamer's in it.
    keepUsersEnvironment();
    choosePluginSet();
    QCoreApplication::setApplicationName(QStringLiteral("musicplayer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MUSICPLAYER_VERSION));
    // Before any window, so --help and a wrong option need no display.
    const CommandLine command = parseCommandLine(argc, argv, currentFolder());
    if (command.exitNow) {
        // The answer again, in the user's language: that needs an application
        // object, though still no display.
        QCoreApplication core(argc, argv);
        installTranslations();
        const CommandLine answer = parseCommandLine(argc, argv, currentFolder());
        std::fputs(qPrintable(answer.output), stdout);
        std::fputs(qPrintable(answer.error), stderr);
        return answer.exitCode;
    }

    QApplication app(argc, argv);
    installTranslations();
    // The style the user chose, with its icons read only once shown.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
    installAccessibleFactories();
    QGuiApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("musicplayer"));

    // One player on the desktop: a second start hands its files to the first.
    const InstanceRole role = claimInstance(command.paths);
    if (role == InstanceRole::HandedOver)
        return 0;

    const QString folder = programFolder();
    if (folder.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, appTitle(),
                        QObject::tr("There is no folder this user can write the playlist to."), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    PlayerSettings settings;
    Player player(mediaPlayer(settings), folder);
    if (const QString cache = settings.loudness().cacheFolder; !cache.isEmpty()) {
        player.sorter().setCacheFile(cache + QStringLiteral("/tags"));
        player.sorter().loadCache();
    }
    MainWindow window(player);
    DesktopIntegration desktop(settings, window, static_cast<MediaPlayer *>(&player.media()),
                               QDBusConnection::sessionBus());
    MprisService mpris(player.session(), player.playback(), player.editor(), player.media());
    QObject::connect(&mpris, &MprisService::raiseRequested, &window, &MainWindow::raiseWindow);
    QObject::connect(&mpris, &MprisService::quitRequested, &window, &MainWindow::quit);
    if (role == InstanceRole::First)
        mpris.registerOn(QDBusConnection::sessionBus().name());

    // Where it is, kept whatever the settings say; read back only with Resume on.
    ResumeStateFile resumeFile(ResumeStateFile::defaultFolder());
    const ResumeAction resume = resumeAction(settings.resume(), resumeFile, player.session());
    SteadyClock clock;
    ResumeRecorder recorder(resumeFile, player.session(), player.playback(), player.media(), clock);
    ResumeStarter starter(player.session(), player.playback(), player.media());
    QObject::connect(&starter, &ResumeStarter::message, window.mediaPanel(), &MediaPanel::showNote);
    QObject::connect(&window, &MainWindow::closing, &recorder, &ResumeRecorder::finish);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &recorder, &ResumeRecorder::finish);
    SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &SessionEnd::saveRequested, &recorder, &ResumeRecorder::writeNow);
    QObject::connect(&sessionEnd, &SessionEnd::terminated, &window, [&] {
        recorder.finish();
        window.quit();
    });

    window.centreOnScreen();
    window.show();
    // Once the window is up, GStreamer starts beside it, ready for the first Enter.
    QTimer::singleShot(0, &GstEngine::warmUp);
    // In the same queue as what comes over the bus, so both keep their order;
    // songs handed in are what is wanted, not where the last run was.
    if (!command.paths.empty())
        mpris.handIn(command.paths);
    else
        QTimer::singleShot(0, &starter, [&starter, resume] { starter.start(resume); });
    return app.exec();
}
