// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether folder is this user's to keep songs.ini in: writable, owned by
// the user, and not part of the installed system (/usr, /opt and the like).
bool isUsersFolder(const QString &folder);

// The folder that holds songs.ini: exeFolder when it is the user's (see
// isUsersFolder) and not where the program is installed to
// (installedBinFolder), otherwise dataFolder, created on demand. Empty when
// neither is usable.
QString programFolder(const QString &exeFolder, const QString &dataFolder, const QString &installedBinFolder = QString());

// programFolder for this executable and this user's data folder.
QString programFolder();
