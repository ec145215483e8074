#pragma once

#include <QString>

// The folder that holds songs.ini: exeFolder when the user can write there,
// otherwise dataFolder, created on demand. Empty when neither is usable.
QString programFolder(const QString &exeFolder, const QString &dataFolder);

// programFolder for this executable and this user's data folder.
QString programFolder();
