// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Folders of the installed system: never the user's to keep files in, even
// for root, who can write anywhere.
bool isSystemFolder(const QString &canonical)
{
    // Compared as plain text, so the path must already be canonical; a link into /usr would not be
    // recognised by its own name.
    static const char *const prefixes[] = {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
                                           "/etc", "/boot"};
    for (const char *prefix : prefixes) {
        const QString p = QLatin1String(prefix);
        // The added slash keeps the match to whole folder names: /usr/bin matches /usr, /usrdata
        // does not.
        if (canonical == p || canonical.startsWith(p + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

bool isUsersFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    // The owner is compared with the effective user, so a folder that is merely writable by all,
    // such as /tmp owned by root, is refused to other users.
    return info.ownerId() == ::geteuid() && !isSystemFolder(info.canonicalFilePath());
}

QString programFolder(const QString &exeFolder, const QString &dataFolder, const QString &installedBinFolder)
{
    const QFileInfo exe(exeFolder);
    // The existence check matters because canonicalFilePath is empty for a missing path, and two
    // missing folders would compare equal.
    const bool installed = !installedBinFolder.isEmpty() && exe.exists()
                           && exe.canonicalFilePath() == QFileInfo(installedBinFolder).canonicalFilePath();
    if (!installed && isUsersFolder(exeFolder))
        return QFileInfo(exeFolder).absoluteFilePath();
    // mkpath also succeeds when the folder is already there, so later runs take the same way.
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return QString();
    return QFileInfo(dataFolder).absoluteFilePath();
}

QString programFolder()
{
    return programFolder(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                         QStringLiteral(MUSICPLAYER_INSTALL_BINDIR));
}
