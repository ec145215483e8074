// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/tagcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps song tags in memory by path and in a text file with one tab-separated line for each entry.
// load() reads the file once and merges it into m_entries, insert() updates the memory and appends
// a line, and find() answers only while size and modification time still match. m_lock guards the
// entries and flags but is not held during file access. The leading # makes load() skip this
// header.
const QByteArray Header = "# musicplayer tags 1: size, modified (ns), disc, track, title, artist, album, path "
                          "(percent-encoded)\n";

QByteArray encoded(const QString &text)
{
    // Tabs and line ends become %09 and %0A, so a title cannot break the line's fields; spaces and
    // slashes stay readable.
    return text.toUtf8().toPercentEncoding(" /");
}

QString decoded(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

bool writeWhole(int fd, const QByteArray &data)
{
    // write() may take only part of the data, so the rest is offered again until all is out or a
    // call fails.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

TagCache::TagCache(const QString &file) : m_file(file) {}

QByteArray TagCache::line(const FileKey &key, const SortTags &tags)
{
    return QByteArray::number(key.size) + '\t' + QByteArray::number(key.modifiedNs) + '\t'
           + QByteArray::number(tags.disc) + '\t' + QByteArray::number(tags.track) + '\t' + encoded(tags.title) + '\t'
           + encoded(tags.artist) + '\t' + encoded(tags.album) + '\t' + key.path.toPercentEncoding("/") + '\n';
}

// key and tags may be partly filled when this returns false, so use them only after true.
bool TagCache::parse(const QByteArray &line, FileKey &key, SortTags &tags)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 8)
        return false;
    bool ok[4] = {false, false, false, false};
    key.size = fields[0].toLongLong(&ok[0]);
    key.modifiedNs = fields[1].toLongLong(&ok[1]);
    tags.disc = fields[2].toInt(&ok[2]);
    tags.track = fields[3].toInt(&ok[3]);
    tags.title = decoded(fields[4]);
    tags.artist = decoded(fields[5]);
    tags.album = decoded(fields[6]);
    // Trimming cannot shorten the path itself: a space at its end was written as %20.
    key.path = QByteArray::fromPercentEncoding(fields[7].trimmed());
    return ok[0] && ok[1] && ok[2] && ok[3] && key.size >= 0 && !key.path.isEmpty();
}

std::optional<SortTags> TagCache::find(const FileKey &key) const
{
    std::lock_guard locked(m_lock);
    const auto it = m_entries.constFind(key.path);
    if (it == m_entries.cend() || it->size != key.size || it->modifiedNs != key.modifiedNs)
        return std::nullopt;
    return it->tags;
}

// Unlike find(), this ignores size and time, so the tags may be those of an earlier state of the
// file.
std::optional<SortTags> TagCache::lastKnown(const QByteArray &path) const
{
    std::lock_guard locked(m_lock);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->tags;
}

void TagCache::load()
{
    {
        std::lock_guard locked(m_lock);
        if (m_loaded || m_file.isEmpty())
            return;
        // Set under the lock before reading, so a second caller returns at once, perhaps before
        // the entries are in.
        m_loaded = true;
    }
    QHash<QByteArray, Entry> read;
    // Not followed through a link, and only a plain file.
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size > MaxReadBytes) {
            std::lock_guard locked(m_lock);
            // Too large to read: nothing is taken from it, and the next insert() truncates it and
            // starts again with the header.
            m_writeAnew = true;
        } else {
            QFile in;
            // The descriptor stays ours, so it is closed once, below, whether or not this opens.
            if (in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                const QByteArray data = in.readAll();
                for (const QByteArray &text : data.split('\n')) {
                    FileKey key;
                    SortTags tags;
                    // A song read again has several lines; the later one replaces the earlier, so
                    // the newest tags win.
                    if (!text.startsWith('#') && parse(text, key, tags))
                        read.insert(key.path, Entry{key.size, key.modifiedNs, tags});
                }
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    std::lock_guard locked(m_lock);
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (!m_entries.contains(it.key()))
            m_entries.insert(it.key(), it.value());
}

void TagCache::insert(const FileKey &key, const SortTags &tags)
{
    bool anew = false;
    {
        std::lock_guard locked(m_lock);
        m_entries.insert(key.path, Entry{key.size, key.modifiedNs, tags});
        anew = m_writeAnew;
        // Cleared as it is taken, so that only one insert() truncates and the following ones
        // append.
        m_writeAnew = false;
    }
    // Without a file, or with a line end in the path, the entry stays in memory only.
    if (m_file.isEmpty() || key.path.contains('\n'))
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const QByteArray name = QFile::encodeName(m_file);
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (anew ? O_TRUNC : O_APPEND);
    const int fd = ::open(name.constData(), flags, 0644);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        QByteArray data = line(key, tags);
        if (anew || st.st_size == 0)
            data.prepend(Header);
        writeWhole(fd, data); // one write: players sharing it append whole lines
    }
    ::close(fd);
}
