#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class PathTable;

// songs.ini: one full path per line, written with CR LF; read with CR LF, LF
// or no end on the last line. Paths are kept as raw bytes.
namespace PlaylistFile {

QString path(const QString &folder);

// At most maxLines lines; the rest of the data is left unread.
std::vector<QByteArray> splitLines(const QByteArray &data, int maxLines);

struct ReadResult
{
    bool exists = false;
    QString error; // set when the file exists but cannot be read
    std::vector<QByteArray> lines;
};

ReadResult read(const QString &file, int maxLines);

// The file's bytes into data; a missing file leaves data empty and exists
// false. Returns why a file that exists could not be read, or empty text.
QString readAll(const QString &file, QByteArray &data, bool &exists);

// Reads the playlist of folder into slots 0..n-1 of songs (at most the
// table's capacity) and returns those paths.
std::vector<QByteArray> load(const QString &folder, PathTable &songs, QString *error = nullptr);

// The list's line for the entry at position: "<position + 1>:   <title>".
QString listLine(int position, const QByteArray &path);

} // namespace PlaylistFile
