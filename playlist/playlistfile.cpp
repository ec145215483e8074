/*
 * Turns the bytes of songs.ini into paths and fills the path table with them. load() names the
 * file, read() fetches its bytes through readAll() and cuts them with splitLines(), and line n
 * goes into slot n, counted from 0. A missing file gives no lines and no error; one that cannot be
 * read gives the error text and no lines.
 */
#include "playlist/playlistfile.h"

#include "playlist/pathtable.h"
#include "playlist/songtitle.h"

#include <QFile>

namespace PlaylistFile {

QString path(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + QLatin1String("songs.ini");
    return folder + QLatin1String("/songs.ini");
}

std::vector<QByteArray> splitLines(const QByteArray &data, int maxLines)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = data.size();
    // An empty line becomes an empty entry, so later entries keep their positions, while the end
    // of the last line adds none: "a\r\nb\n" gives "a" and "b".
    while (start < size && int(lines.size()) < maxLines) {
        qsizetype end = data.indexOf('\n', start);
        const qsizetype next = end < 0 ? size : end + 1;
        if (end < 0)
            end = size;
        else if (end > start && data.at(end - 1) == '\r')
            --end;
        lines.emplace_back(data.constData() + start, end - start);
        start = next;
    }
    return lines;
}

QString readAll(const QString &file, QByteArray &data, bool &exists)
{
    QFile f(file);
    exists = f.exists();
    if (!exists)
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    data = f.readAll();
    // QFile::readAll() reports no failure itself, so error() is asked before the bytes count as
    // whole.
    return f.error() == QFileDevice::NoError ? QString() : f.errorString();
}

ReadResult read(const QString &file, int maxLines)
{
    ReadResult result;
    QByteArray data;
    result.error = readAll(file, data, result.exists);
    if (result.error.isEmpty())
        result.lines = splitLines(data, maxLines);
    return result;
}

QString listLine(int position, const QByteArray &path)
{
    return QString::number(position + 1) + QLatin1String(":   ") + displayText(songTitle(path));
}

std::vector<QByteArray> load(const QString &folder, PathTable &songs, QString *error)
{
    ReadResult file = read(path(folder), PathTable::Capacity);
    if (error)
        *error = file.error;
    for (int a = 0; a < int(file.lines.size()); ++a)
        songs.set(a, file.lines[a]); // shared, not copied
    return std::move(file.lines);
}

} // namespace PlaylistFile
