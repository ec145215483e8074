#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Changes to songs.ini. Every change writes songstemp.ini in full, flushes it
// to disk and renames it over songs.ini, so at every instant songs.ini is a
// complete playlist, old or new. On failure nothing is changed and the
// returned text says why; an empty text means success.
namespace PlaylistEdit {

QString tempPath(const QString &folder);

// A path that cannot be stored as one line.
bool hasLineBreak(const QByteArray &path);

// Adds path as the last line, creating the file when there is none.
QString appendSong(const QString &folder, const QByteArray &path);

// Appends lines, creating the file (empty when lines is) when there is none.
QString appendSongs(const QString &folder, const std::vector<QByteArray> &lines);

// Removes the entry at position when its line is target; otherwise the first
// line equal to target; otherwise no line. The file is rewritten either way.
QString deleteEntry(const QString &folder, int position, const QByteArray &target);

// Removes songs.ini.
QString clearPlaylist(const QString &folder);

// Replaces songs.ini with content.
QString replacePlaylist(const QString &folder, const QByteArray &content);

} // namespace PlaylistEdit
