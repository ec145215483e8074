/*
 * Edits the playlist as raw bytes, without converting paths to text. Appending and deleting read
 * the whole file, build the new content in memory and pass it to replacePlaylist(), the one place
 * that writes; clearing only unlinks the file. Each step returns its error as text, and the first
 * failure ends the edit.
 */
#include "playlist/playlistedit.h"

#include "playlist/playlistfile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PlaylistEdit {

namespace {

const QByteArray LineEnd("\r\n");

QString systemError(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

// The current file's bytes; a missing file is empty, one that cannot be read is an error.
QString readCurrent(const QString &folder, QByteArray &data, bool &exists)
{
    const QString file = PlaylistFile::path(folder);
    const QString error = PlaylistFile::readAll(file, data, exists);
    return error.isEmpty() ? error : QStringLiteral("%1: %2").arg(file, error);
}

// Every line ends with a line end, so an appended line never joins the last one.
void terminate(QByteArray &data)
{
    // Empty data stays empty, or the file would begin with a blank line. A bare newline counts as
    // an end, so such a file gets nothing added.
    if (!data.isEmpty() && !data.endsWith('\n'))
        data += LineEnd;
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // write() may take only part of the data, so the loop goes on from where it stopped. Zero
        // counts as failure, since retrying it could loop forever.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

QString tempPath(const QString &folder)
{
    // In the same folder as the playlist, because rename() cannot cross file systems.
    return folder + QLatin1String("/songstemp.ini");
}

bool hasLineBreak(const QByteArray &path)
{
    return path.contains('\n') || path.contains('\r');
}

QString replacePlaylist(const QString &folder, const QByteArray &content)
{
    const QByteArray temp = QFile::encodeName(tempPath(folder));
    const QByteArray target = QFile::encodeName(PlaylistFile::path(folder));
    // O_TRUNC: a songstemp.ini left by an interrupted run never leaks in.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError(tempPath(folder), errno);
    // Flushed before the rename; otherwise a power cut could leave the playlist's name on a file
    // whose content never reached the disk.
    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        // Saved first, as close() and unlink() may overwrite errno.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return systemError(tempPath(folder), err);
    }
    // close() can still report a failed write, so the rename waits for its success.
    if (::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return systemError(PlaylistFile::path(folder), err);
    }
    // Make the rename itself survive a power cut.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported: the new playlist is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return QString();
}

QString appendSongs(const QString &folder, const std::vector<QByteArray> &lines)
{
    QByteArray data;
    bool exists = false;
    if (QString error = readCurrent(folder, data, exists); !error.isEmpty())
        return error;
    terminate(data);
    // Lines are not tested for line breaks here as appendSong() does; one holding a break would be
    // read back as two entries.
    for (const QByteArray &line : lines)
        data.append(line).append(LineEnd);
    return replacePlaylist(folder, data);
}

QString appendSong(const QString &folder, const QByteArray &path)
{
    if (hasLineBreak(path))
        return QStringLiteral("The file name holds a line break and cannot be kept in the playlist.");
    return appendSongs(folder, {path});
}

QString deleteEntry(const QString &folder, int position, const QByteArray &target)
{
    QByteArray data;
    bool exists = false;
    if (QString error = readCurrent(folder, data, exists); !error.isEmpty())
        return error;
    if (!exists)
        return QStringLiteral("%1: the playlist file is gone.").arg(PlaylistFile::path(folder));
    // No limit on the count, since lines left out here would vanish from the rewritten file.
    const std::vector<QByteArray> lines = PlaylistFile::splitLines(data, INT_MAX);
    int skip = -1;
    // The position decides between equal lines: in A, B, A, position 2 with target A removes the
    // last. Position 1 does not match, so the search takes the first A.
    if (position >= 0 && position < int(lines.size()) && lines[position] == target) {
        skip = position;
    } else {
        for (int i = 0; i < int(lines.size()); ++i) {
            if (lines[i] == target) {
                skip = i;
                break;
            }
        }
    }
    QByteArray kept;
    // Room for the worst case, two more bytes a line: two lines in 3 bytes with a bare newline
    // between them reserve 7 and need 6.
    kept.reserve(data.size() + 2 * qsizetype(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        if (i != skip)
            kept.append(lines[i]).append(LineEnd);
    }
    return replacePlaylist(folder, kept);
}

QString clearPlaylist(const QString &folder)
{
    const QByteArray target = QFile::encodeName(PlaylistFile::path(folder));
    // A file that is already gone counts as cleared.
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemError(PlaylistFile::path(folder), errno);
    return QString();
}

} // namespace PlaylistEdit
