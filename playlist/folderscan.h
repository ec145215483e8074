// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playliststore.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Full paths of the files directly in folder whose upper-cased text after the
// last "." is a song extension: MP3 and WAV, and with allTypes also MP1, MP2,
// CDA and SND. Sorted by name; song files whose names hold a line break
// cannot be kept as one line and are left out, counted in skipped.
std::vector<QByteArray> songFilesIn(const QByteArray &folder, bool allTypes, QString *error, int *skipped = nullptr);

struct FolderScan
{
    bool clearList = false; // the caller empties the list before reloading it
    int added = 0;
    int skipped = 0;        // song files left out: their names hold a line break
    QString error;          // empty on success
};

// Appends the song files of folder to the playlist. An existing playlist
// takes every song type; a new one MP3 and WAV only. No folder adds nothing.
FolderScan addFolderSongs(PlaylistStore &store, const QByteArray &folder);
