#include "app/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString programFolder(const QString &exeFolder, const QString &dataFolder)
{
    const QFileInfo exe(exeFolder);
    if (exe.isDir() && exe.isWritable())
        return exe.absoluteFilePath();
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return QString();
    return QFileInfo(dataFolder).absoluteFilePath();
}

QString programFolder()
{
    return programFolder(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
