#include "app/mainwindow.h"
#include "app/programfolder.h"
#include "playback/mediapanel.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"

#include <QApplication>
#include <QMessageBox>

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

    MainWindow window(new MediaPanel, folder);
    window.centreOnScreen();
    window.show();
    return app.exec();
}
