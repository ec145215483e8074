#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct Module1;

// Full paths of the files directly in folder whose upper-cased text after the
// last "." is a song extension: MP3 and WAV, and with allTypes also MP1, MP2,
// CDA and SND. Sorted by name; names holding a line break are skipped.
std::vector<QByteArray> songFilesIn(const QByteArray &folder, bool allTypes, QString *error);

struct FolderScan
{
    bool clearList = false; // the caller empties the main list before reloading
    int added = 0;
    QString error;          // empty on success
};

// Appends the song files of module.folderpath to the playlist in programFolder.
// An existing playlist takes every song type; a new one MP3 and WAV only.
FolderScan AddFolderSongs(const Module1 &module, const QString &programFolder);
