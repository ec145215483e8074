// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playliststore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Every refused read or change, for a bug report: off by default, on with
// QT_LOGGING_RULES="musicplayer.playlist.info=true".
Q_LOGGING_CATEGORY(lcPlaylist, "musicplayer.playlist", QtWarningMsg)

namespace {

// Ends each line that is written. splitLines also takes a bare LF, so a playlist with LF ends is
// turned to CR LF by remove, which rebuilds the file, while append leaves the ends of the old
// lines alone.
const QByteArray LineEnd("\r\n");

// Far above any playlist (10001 entries of a few hundred bytes each), far
// below what would freeze the window.
constexpr qint64 MaxFileBytes = 64 << 20;
// A line longer than this cannot be a path.
constexpr qsizetype MaxLineBytes = PATH_MAX;
// How long a change waits for another writer to finish with the playlist.
constexpr int LockWaitMs = 3000;

// why must not be empty: StoreResult::ok() looks at the reason alone and would take the result for
// a success.
StoreResult failure(const QString &file, const QString &why)
{
    qCInfo(lcPlaylist).noquote() << file << why;
    return {file, why};
}

// The error number is passed in, since errno may already have changed by the time a message is
// built.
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

// write may take only part of the data, so the loop goes on from where it stopped until nothing is
// left.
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

// The position of the first line longer than any path, or -1.
qsizetype overlongLine(const QByteArray &data)
{
    // The line number returned counts from 0; readAll adds 1 for the message.
    qsizetype start = 0;
    for (int line = 0; start < data.size(); ++line) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        // The length leaves out the LF but counts a CR. With a PATH_MAX of 4096, a path of 4096
        // bytes and its CR make 4097, which passes; 4098 is refused.
        if (end - start > MaxLineBytes + 1) // + 1 for a CR
            return line;
        start = end + 1;
    }
    return -1;
}

} // namespace

// Holds songs.lock beside songs.ini for one read-modify-write, so that two
// programs changing the same playlist take turns and lose nothing.
class PlaylistStore::WriteLock
{
public:
    // A constructor cannot return a failure, so each user must check result before touching the
    // playlist. When it is ok, the lock is held until this object goes out of scope.
    explicit WriteLock(const PlaylistStore &store)
    {
        const QString file = store.lockFilePath();
        // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from blocking the open. O_CLOEXEC
        // matters for the lock itself: a started program that inherited the descriptor would keep
        // the lock after it is closed here. The lock file is not removed afterwards, as a program
        // that opened the old one and a program that made a new one would both get a lock.
        m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0644);
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            result = m_fd < 0 ? systemFailure(file, errno) : failure(file, PlaylistStore::tr("is not a plain file."));
            release();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        // flock has no time limit of its own, so it is tried without blocking every 2 ms until
        // LockWaitMs has passed. The calling thread sleeps meanwhile.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > LockWaitMs) {
                result = failure(store.filePath(), PlaylistStore::tr("another program is changing this playlist."));
                release();
                return;
            }
            ::usleep(2000);
        }
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    StoreResult result;

private:
    // Runs from the failing paths of the constructor and again from the destructor; setting m_fd
    // to -1 keeps the second run from closing a descriptor that may by then belong to something
    // else.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // drops the lock
        m_fd = -1;
    }
    int m_fd = -1;
};

PlaylistStore::PlaylistStore(QString folder) : m_folder(std::move(folder)) {}

QString PlaylistStore::filePath() const
{
    // The folder "/" gives "/songs.ini", not "//songs.ini".
    if (m_folder.endsWith(QLatin1Char('/')))
        return m_folder + QLatin1String("songs.ini");
    return m_folder + QLatin1String("/songs.ini");
}

QString PlaylistStore::tempFilePath() const
{
    return m_folder + QLatin1String("/songstemp.ini");
}

QString PlaylistStore::lockFilePath() const
{
    // The lock needs a file of its own: songs.ini is replaced by a rename, so a lock on it would
    // stay with the old file while others lock the new one.
    return m_folder + QLatin1String("/songs.lock");
}

bool PlaylistStore::exists() const
{
    return QFile::exists(filePath());
}

bool PlaylistStore::hasLineBreak(const QByteArray &path)
{
    // A CR counts too, because splitLines would drop one at the end of a path and the entry would
    // no longer name its file.
    return path.contains('\n') || path.contains('\r');
}

std::vector<QByteArray> PlaylistStore::splitLines(const QByteArray &data, int maxLines)
{
    // "a\r\n\nb" gives "a", an empty line and "b". A line end at the very end of the data adds no
    // empty line after it.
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
        // Copies the bytes, so the lines stay valid after data is gone.
        lines.emplace_back(data.constData() + start, end - start);
        start = next;
    }
    return lines;
}

StoreResult PlaylistStore::readAll(QByteArray &data, bool &exists) const
{
    // Not blocking, and only a plain file: a FIFO or a device in its place
    // would hang the window or never end.
    const QString file = filePath();
    // exists tells a missing file, which is a success with no data, from one that is there but
    // refused. It is true in the second case even though the result is a failure.
    exists = false;
    data.clear();
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? StoreResult{} : systemFailure(file, errno);
    exists = true;
    struct stat st;
    StoreResult result;
    QFile in;
    // The order matters: type and size are checked before anything is read, and data is filled in
    // the condition that then tests for a read error. DontCloseHandle leaves the descriptor to the
    // close call below, which runs for every outcome.
    if (::fstat(fd, &st) != 0)
        result = systemFailure(file, errno);
    else if (!S_ISREG(st.st_mode))
        result = failure(file, tr("is not a plain file."));
    else if (st.st_size > MaxFileBytes)
        result = failure(file, tr("is too large to be a playlist."));
    else if (!in.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        result = failure(file, in.errorString());
    else if (data = in.readAll(); in.error() != QFileDevice::NoError)
        result = failure(file, in.errorString());
    else if (data.size() > MaxFileBytes) // grown since it was looked at
        result = failure(file, tr("is too large to be a playlist."));
    else if (const qsizetype line = overlongLine(data); line >= 0)
        result = failure(file, tr("line %1 is longer than any file name.").arg(line + 1));
    in.close();
    ::close(fd);
    // No caller gets to work on a half-read or refused playlist.
    if (!result.ok())
        data.clear();
    return result;
}

StoreResult PlaylistStore::read(std::vector<QByteArray> &lines, int maxLines) const
{
    QByteArray data;
    bool exists = false;
    // Takes no lock: the rename in commit means that this opens either the whole old file or the
    // whole new one.
    StoreResult result = readAll(data, exists);
    lines = result.ok() ? splitLines(data, maxLines) : std::vector<QByteArray>();
    return result;
}

StoreResult PlaylistStore::replace(const QByteArray &content)
{
    // The old content is not used, but rework still reads it first, so a songs.ini that readAll
    // refuses is not replaced. Content equal to the old is not written.
    return rework([&](const QByteArray &, bool, QByteArray &next, bool &keep) {
        next = content;
        keep = true;
        return StoreResult{};
    });
}

StoreResult PlaylistStore::rework(const Rework &change)
{
    WriteLock lock(*this);
    if (!lock.result.ok())
        return lock.result;
    QByteArray data;
    bool exists = false;
    if (StoreResult result = readAll(data, exists); !result.ok())
        return result;
    // These are the defaults for a change that sets neither: the file stays and becomes empty.
    QByteArray next;
    bool keep = true;
    if (StoreResult refused = change(data, exists, next, keep); !refused.ok())
        return refused;
    // Nothing to do when a missing file stays missing or a kept one has the same bytes. A missing
    // file that is to be kept goes on even when next is empty, and is created.
    if (keep == exists && (!keep || next == data))
        return {};
    if (keep)
        return write(data, exists, next);
    // unlink takes away the name songs.ini itself; when that is a link, the file it points to
    // stays.
    const QByteArray target = QFile::encodeName(filePath());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemFailure(filePath(), errno);
    tell(exists, data, false, QByteArray());
    return {};
}

// The lock is still held here, and flock makes a second open of the lock file wait even within one
// program. An observer that starts another change of this playlist would wait out LockWaitMs and
// be refused.
void PlaylistStore::tell(bool existed, const QByteArray &before, bool exists, const QByteArray &after) const
{
    if (m_observer)
        m_observer(PlaylistFileChange{existed, before, exists, after});
}

QByteArray PlaylistStore::joinLines(const std::vector<QByteArray> &lines)
{
    qsizetype size = 0;
    for (const QByteArray &line : lines)
        size += line.size() + LineEnd.size();
    QByteArray data;
    data.reserve(size);
    for (const QByteArray &line : lines)
        data.append(line).append(LineEnd);
    return data;
}

qsizetype PlaylistStore::linesEnd(const QByteArray &data, int lines)
{
    // For "a\r\nb\r\nc" and 2 lines the result is 6, the position of "c"; for 0 lines it is 0.
    qsizetype start = 0;
    for (int i = 0; i < lines && start < data.size(); ++i) {
        const qsizetype end = data.indexOf('\n', start);
        start = end < 0 ? data.size() : end + 1;
    }
    return start;
}

PlaylistStore::WriteTarget PlaylistStore::writeTarget() const
{
    // A songs.ini that links to a file is changed in that file, beside it.
    WriteTarget t{QFile::encodeName(filePath()), QFile::encodeName(tempFilePath()), tempFilePath()};
    struct stat st;
    // lstat looks at the link itself. Renaming onto a link would replace the link and leave the
    // file behind it unchanged, so the real file becomes the target.
    if (::lstat(t.file.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // When the link leads nowhere, realpath gives null and the target stays songs.ini, so the
        // rename puts a plain file in the link's place.
        if (char *real = ::realpath(t.file.constData(), nullptr)) {
            t.file = real;
            std::free(real);
            // A target of /lists/a.ini gets /lists/songstemp.ini: rename cannot cross file
            // systems, so both must share a folder.
            t.temp = t.file.left(t.file.lastIndexOf('/') + 1) + "songstemp.ini";
            t.shownTemp = QFile::decodeName(t.temp);
        }
    }
    return t;
}

StoreResult PlaylistStore::writeTemp(const WriteTarget &t, const QByteArray &content)
{
    struct stat st;
    const bool existed = ::stat(t.file.constData(), &st) == 0;
    // Made anew: a leftover, or a link or FIFO put in its place, is never
    // written through or waited on.
    if (::unlink(t.temp.constData()) != 0 && errno != ENOENT)
        return systemFailure(t.shownTemp, errno);
    // O_EXCL makes the open fail if something has taken the name again since the unlink.
    const int fd = ::open(t.temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemFailure(t.shownTemp, errno);
    // The mode given to open is cut by the umask; fchmod is not.
    if (existed)
        ::fchmod(fd, st.st_mode & 07777); // a rewrite keeps the file's mode
    // Keeps the first error, because the close and unlink that follow may change errno. fsync
    // comes before the rename, so that the new name cannot reach the disk ahead of its content.
    int err = 0;
    if (!writeAll(fd, content) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(t.temp.constData());
        return systemFailure(t.shownTemp, err);
    }
    return {};
}

StoreResult PlaylistStore::commit(const WriteTarget &t)
{
    if (::rename(t.temp.constData(), t.file.constData()) != 0) {
        const int err = errno;
        ::unlink(t.temp.constData());
        return failure(filePath(), tr("cannot be replaced: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    // Make the rename itself survive a power cut.
    const QByteArray folder = t.file.left(qMax(qsizetype(1), t.file.lastIndexOf('/')));
    // The rename has already taken effect, so a folder that cannot be opened or flushed is no
    // failure. For /songs.ini the last slash is at 0, and qMax keeps one character, so that "/" is
    // opened.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

StoreResult PlaylistStore::write(const QByteArray &before, bool existed, const QByteArray &content)
{
    // Found once and handed to both steps, so that they agree on the file even if the link changes
    // in between. before and existed serve only the observer.
    const WriteTarget target = writeTarget();
    if (StoreResult written = writeTemp(target, content); !written.ok())
        return written;
    StoreResult committed = commit(target);
    if (committed.ok())
        tell(existed, before, true, content);
    return committed;
}

StoreResult PlaylistStore::append(const std::vector<QByteArray> &lines)
{
    WriteLock lock(*this);
    if (!lock.result.ok())
        return lock.result;
    QByteArray data;
    bool exists = false;
    if (StoreResult result = readAll(data, exists); !result.ok())
        return result;
    // Taken before terminate, which may add a line end, so that the observer gets the bytes as
    // they were on disk.
    const QByteArray before = data;
    terminate(data);
    for (const QByteArray &line : lines)
        data.append(line).append(LineEnd);
    return write(before, exists, data);
}

StoreResult PlaylistStore::lineBreakRefusal()
{
    return {QString(), tr("The file name holds a line break and cannot be kept in the playlist.")};
}

StoreResult PlaylistStore::append(const QByteArray &path)
{
    // Checked here, before the lock is taken; the overload for several lines does not check, so
    // its callers must pass lines without breaks.
    if (hasLineBreak(path))
        return lineBreakRefusal();
    return append(std::vector<QByteArray>{path});
}

StoreResult PlaylistStore::remove(int position, const QByteArray &target)
{
    WriteLock lock(*this);
    if (!lock.result.ok())
        return lock.result;
    QByteArray data;
    bool exists = false;
    if (StoreResult result = readAll(data, exists); !result.ok())
        return result;
    // Unlike append and clear, a removal needs the file to be there.
    if (!exists)
        return failure(filePath(), tr("the playlist file is gone."));
    const std::vector<QByteArray> lines = splitLines(data, INT_MAX);
    int skip = -1;
    // position tells equal entries apart: in a, b, a, removing "a" at 2 takes the last one. If
    // another program has moved the lines, the search below takes the first match.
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
    // Room for each LF to grow into CR LF and for an end on the last line.
    kept.reserve(data.size() + 2 * qsizetype(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        // With no match skip is still -1, so every line is kept.
        if (i != skip)
            kept.append(lines[i]).append(LineEnd);
    }
    return write(data, exists, kept);
}

StoreResult PlaylistStore::clear()
{
    WriteLock lock(*this);
    if (!lock.result.ok())
        return lock.result;
    // Read first, so that the change can be told; a file that cannot be
    // read goes all the same.
    QByteArray data;
    bool exists = false;
    const bool read = readAll(data, exists).ok();
    const QByteArray target = QFile::encodeName(filePath());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemFailure(filePath(), errno);
    // Told only when the old content is known and there was a file to remove.
    if (read && exists)
        tell(true, data, false, QByteArray());
    return {};
}
