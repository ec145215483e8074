#include "app/appicon.h"
#include "app/apptitle.h"
#include "app/module1.h"
#include "app/player.h"
#include "app/programfolder.h"
#include "playback/mediapanel.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("musicplayer"));
    QGuiApplication::setWindowIcon(appIcon());

    const QString folder = programFolder();
    if (folder.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, appTitle(),
                        QObject::tr("There is no folder this user can write the playlist to."), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    auto module = std::make_unique<Module1>();
    player window(*module, new MediaPanel, folder);
    window.centreOnScreen();
    window.show();
    return app.exec();
}
