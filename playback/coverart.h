// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcCovers)

// The pictures the desktop's sound menu shows for a song.

// Both kinds pass one rule before the desktop is given them: a regular file
// (or bytes) of at most 16 MB that is a JPEG or PNG picture by its content.
constexpr qint64 MaxCoverBytes = 16 << 20;

// The covers folder is kept to at most this many pictures and bytes, the
// least recently used removed first (by modification time, which a
// picture kept again is given anew). Only the player's own pictures in it
// count, and only they are removed: nothing else there is followed or touched.
constexpr int MaxKeptCovers = 500;
constexpr qint64 MaxKeptCoverBytes = 64 << 20;

// A picture taken from a song's tags, kept once in folder under a name made
// of its bytes; its path, or empty when it is no picture, larger than 16 MB,
// or cannot be kept: why in problem when given, else in the log. Slow for
// a large picture (it is hashed and written): not for the main thread.
// folder must be a real folder, not a link (made when missing), and a name
// there that is not a regular file is left alone.
QString keepEmbeddedCover(const QByteArray &bytes, const QString &folder, QString *problem = nullptr);

// Whether path names a picture the desktop may be given by the rule above;
// a link is followed only to a regular file. Why not in problem.
bool isCoverFile(const QString &path, QString *problem);

// The picture beside a song in its folder: cover.*, folder.* or front.*
// (jpg, jpeg, png; any case), in that order, the first that passes the
// rule; empty when there is none (those refused are said once a folder).
// Remembers the last folder looked in until forget().
class FolderCovers
{
public:
    QString find(const QByteArray &songPath);
    void forget() { m_folder.clear(); }

private:
    QString m_folder;
    QString m_cover;
};
