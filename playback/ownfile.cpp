// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ownfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A link is only reported for a mode from lookAt(), which does not follow it.
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What is at name, not followed; -1 and errno when nothing can be told.
int lookAt(int folder, const QByteArray &name, struct stat *st)
{
    return ::fstatat(folder, name.constData(), st, AT_SYMLINK_NOFOLLOW);
}

} // namespace

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
OwnFile::OwnFile(OwnFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_found(other.m_found), m_size(other.m_size),
      m_maxBytes(other.m_maxBytes), m_problem(std::move(other.m_problem))
{
}

OwnFile &OwnFile::operator=(OwnFile &&other) noexcept
{
    // Without this test, self-assignment would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_found = other.m_found;
        m_size = other.m_size;
        m_maxBytes = other.m_maxBytes;
        m_problem = std::move(other.m_problem);
    }
    return *this;
}

OwnFile::~OwnFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The type is checked twice: by name before opening, and on the descriptor afterwards, because the
// name may come to mean something else in between. Each refusal after a successful open closes the
// descriptor.
OwnFile OwnFile::open(int folder, const QByteArray &name, int flags, qint64 maxBytes)
{
    OwnFile file;
    file.m_maxBytes = maxBytes;
    struct stat st{};
    // Looked at before it is opened: opening a device or a FIFO is already an act on it.
    if (lookAt(folder, name, &st) == 0 && !S_ISREG(st.st_mode)) {
        file.m_found = Found::Refused;
        file.m_problem = kindOf(st.st_mode);
        return file;
    }
    // O_NOFOLLOW makes a link at the last part fail, and O_NONBLOCK keeps a FIFO that appeared
    // since the look from blocking the open.
    const int fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, because the second look below may overwrite errno.
        const int error = errno;
        if (error == ENOENT) {
            file.m_found = Found::Missing;
            return file;
        }
        file.m_found = Found::Refused;
        // Looking again lets a link be reported as "a link" instead of the system's error text;
        // for a regular file the open's own error is the reason.
        file.m_problem = lookAt(folder, name, &st) == 0 && !S_ISREG(st.st_mode) ? kindOf(st.st_mode)
                                                                                 : errorText(error);
        return file;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.m_found = Found::Refused;
        file.m_problem = kindOf(st.st_mode);
        ::close(fd);
        return file;
    }
    // A negative maxBytes means no bound. The bound itself is allowed: with 100, a file of 100
    // bytes opens and one of 101 is refused.
    if (maxBytes >= 0 && st.st_size > maxBytes) {
        file.m_found = Found::Refused;
        file.m_problem = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        ::close(fd);
        return file;
    }
    file.m_fd = fd;
    file.m_found = Found::Opened;
    file.m_size = st.st_size;
    return file;
}

OwnFile OwnFile::open(const QString &path, int flags, qint64 maxBytes)
{
    return open(AT_FDCWD, QFile::encodeName(path), flags, maxBytes);
}

OwnFile OwnFile::folder(int folder, const QByteArray &name, bool make)
{
    OwnFile dir;
    // EEXIST is no failure here; whether the existing entry is a real folder is settled by the
    // O_DIRECTORY open below.
    if (make && ::mkdirat(folder, name.constData(), 0700) != 0 && errno != EEXIST) {
        dir.m_found = Found::Refused;
        dir.m_problem = errorText(errno);
        return dir;
    }
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st{};
        if (error == ENOENT) {
            dir.m_found = Found::Missing;
            return dir;
        }
        dir.m_found = Found::Refused;
        dir.m_problem = lookAt(folder, name, &st) == 0 && !S_ISDIR(st.st_mode) ? kindOf(st.st_mode)
                                                                                : errorText(error);
        return dir;
    }
    dir.m_fd = fd;
    dir.m_found = Found::Opened;
    return dir;
}

OwnFile OwnFile::folder(const QString &path, bool make)
{
    // Made absolute and cleaned so that a trailing slash leaves no empty last part: "/a/b/" splits
    // into "/a" and "b".
    const QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    // The folders above are the user's to link as they like.
    if (make)
        QDir().mkpath(info.absolutePath());
    const OwnFile parent = folder(AT_FDCWD, QFile::encodeName(info.absolutePath()), false);
    if (!parent.isOpen()) {
        OwnFile none;
        none.m_found = parent.m_found == Found::Missing ? Found::Missing : Found::Refused;
        none.m_problem = parent.m_problem;
        return none;
    }
    // The last part is opened relative to the parent's descriptor, so renaming the parent
    // meanwhile does not redirect it. The parent closes on return; the new descriptor does not
    // depend on it.
    return folder(parent.fd(), QFile::encodeName(info.fileName()), make);
}

// Reads by offset from 0, so the descriptor's position stays put and a second call starts at the
// beginning again. On failure *bytes is left empty.
bool OwnFile::readAll(QByteArray *bytes) const
{
    bytes->clear();
    if (m_fd < 0)
        return false;
    const qint64 limit = m_maxBytes >= 0 ? m_maxBytes : m_size;
    // Sized from the file as it was when opened, so later growth is not read.
    QByteArray read(qsizetype(std::min(m_size, limit)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < read.size()) {
        const ssize_t n = ::pread(m_fd, read.data() + done, size_t(read.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // The file became shorter since it was opened. If 10 bytes were expected and 6 came, the
        // result is cut to 6 and still counts as read.
        if (n == 0)
            break;
        done += n;
    }
    read.truncate(qsizetype(done));
    *bytes = std::move(read);
    return true;
}

bool OwnFile::mayWrite(int folder, const QByteArray &name, QString *problem)
{
    struct stat st{};
    // A missing name may be written and leaves problem alone; the comma expression stores any
    // other error and yields false.
    if (lookAt(folder, name, &st) != 0)
        return errno == ENOENT || (*problem = errorText(errno), false);
    if (S_ISREG(st.st_mode))
        return true;
    *problem = kindOf(st.st_mode);
    return false;
}

bool OwnFile::replace(int folder, const QByteArray &name, const QByteArray &bytes, QString *problem)
{
    if (!mayWrite(folder, name, problem))
        return false;
    // A name of this process's own, made new (O_EXCL never follows a link).
    const QByteArray temporary = '.' + name + '.' + QByteArray::number(::getpid()) + ".new";
    ::unlinkat(folder, temporary.constData(), 0);
    // The temporary lies in the same folder because a rename cannot cross file systems. For "list"
    // and process 42 it is ".list.42.new"; a leftover of that name was removed just before, as
    // O_EXCL would fail on it.
    const int fd =
        ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *problem = errorText(errno);
        return false;
    }
    // Synced before the rename, so that the name is not given to a file whose bytes have not
    // reached the disk.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept before close, which may change errno; a failed rename is reported from its own fresh
    // errno instead.
    const int error = errno;
    ::close(fd);
    // rename replaces the name itself: a link put there meanwhile is replaced, its target untouched.
    if (!written || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        *problem = errorText(written ? errno : error);
        ::unlinkat(folder, temporary.constData(), 0);
        return false;
    }
    return true;
}

// A write may take only part: if 4 of 10 bytes go out, the next starts at offset 4 with 6 left.
// After false, some bytes may already be in the file.
bool OwnFile::writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
