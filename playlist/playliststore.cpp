#include "playlist/playliststore.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray LineEnd("\r\n");

StoreResult failure(const QString &file, const QString &why)
{
    return {file, why};
}

StoreResult systemFailure(const QString &file, int err)
{
    return failure(file, QString::fromLocal8Bit(std::strerror(err)));
}

// Every line ends with a line end, so an appended line never joins the last one.
void terminate(QByteArray &data)
{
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
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

PlaylistStore::PlaylistStore(QString folder) : m_folder(std::move(folder)) {}

QString PlaylistStore::filePath() const
{
    if (m_folder.endsWith(QLatin1Char('/')))
        return m_folder + QLatin1String("songs.ini");
    return m_folder + QLatin1String("/songs.ini");
}

QString PlaylistStore::tempFilePath() const
{
    return m_folder + QLatin1String("/songstemp.ini");
}

bool PlaylistStore::exists() const
{
    return QFile::exists(filePath());
}

bool PlaylistStore::hasLineBreak(const QByteArray &path)
{
    return path.contains('\n') || path.contains('\r');
}

std::vector<QByteArray> PlaylistStore::splitLines(const QByteArray &data, int maxLines)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = data.size();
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

StoreResult PlaylistStore::readAll(QByteArray &data, bool &exists) const
{
    QFile f(filePath());
    exists = f.exists();
    if (!exists)
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return failure(filePath(), f.errorString());
    data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failure(filePath(), f.errorString());
    return {};
}

StoreResult PlaylistStore::read(std::vector<QByteArray> &lines, int maxLines) const
{
    QByteArray data;
    bool exists = false;
    StoreResult result = readAll(data, exists);
    if (result.ok())
        lines = splitLines(data, maxLines);
    return result;
}

StoreResult PlaylistStore::replace(const QByteArray &content)
{
    const QByteArray temp = QFile::encodeName(tempFilePath());
    const QByteArray target = QFile::encodeName(filePath());
    // O_TRUNC: a songstemp.ini left by an interrupted run never leaks in.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemFailure(tempFilePath(), errno);
    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return systemFailure(tempFilePath(), err);
    }
    if (::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return systemFailure(filePath(), err);
    }
    // Make the rename itself survive a power cut.
    const int dir = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

StoreResult PlaylistStore::append(const std::vector<QByteArray> &lines)
{
    QByteArray data;
    bool exists = false;
    if (StoreResult result = readAll(data, exists); !result.ok())
        return result;
    terminate(data);
    for (const QByteArray &line : lines)
        data.append(line).append(LineEnd);
    return replace(data);
}

StoreResult PlaylistStore::append(const QByteArray &path)
{
    if (hasLineBreak(path))
        return {QString(), QStringLiteral("The file name holds a line break and cannot be kept in the playlist.")};
    return append(std::vector<QByteArray>{path});
}

StoreResult PlaylistStore::remove(int position, const QByteArray &target)
{
    QByteArray data;
    bool exists = false;
    if (StoreResult result = readAll(data, exists); !result.ok())
        return result;
    if (!exists)
        return failure(filePath(), QStringLiteral("the playlist file is gone."));
    const std::vector<QByteArray> lines = splitLines(data, INT_MAX);
    int skip = -1;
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
    kept.reserve(data.size() + 2 * qsizetype(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        if (i != skip)
            kept.append(lines[i]).append(LineEnd);
    }
    return replace(kept);
}

StoreResult PlaylistStore::clear()
{
    const QByteArray target = QFile::encodeName(filePath());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemFailure(filePath(), errno);
    return {};
}
