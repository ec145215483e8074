// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/coverart.h"

#include "playback/ownfile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Turns song pictures into files the desktop can be given, from two sources. Bytes out of a song's
// tags are checked, named by their hash, written to the covers folder unless already there, and
// the folder is then trimmed through the same open descriptor. For a picture beside the song,
// FolderCovers::find() tries names in order of preference, passes each candidate to isCoverFile()
// and remembers the answer for that folder. Both ways judge a picture by its leading bytes,
// through pictureFormat().
Q_LOGGING_CATEGORY(lcCovers, "musicplayer.covers", QtWarningMsg)

namespace {

// The format by the first bytes alone: what the desktop would be shown.
QByteArray pictureFormat(const QByteArray &head)
{
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    // The PNG signature is eight bytes long, so callers must hand in at least eight; JPEG is
    // settled by three.
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    return {};
}

bool isKeptName(const char *name)
{
    // The names keepEmbeddedCover() makes: 32 lowercase hex digits and a four-character ending, 36
    // in all. A change to the naming there must be made here too, or trimming no longer sees the
    // pictures.
    const QByteArray n(name);
    if (n.size() != 36 || !(n.endsWith(".jpg") || n.endsWith(".png")))
        return false;
    return std::all_of(n.cbegin(), n.cbegin() + 32,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The oldest of the player's pictures go until the folder is within its bound;
// kept stays whatever its age.
void trimCovers(int folder, const QByteArray &kept)
{
    // closedir() also closes the descriptor the listing was opened on, so the listing gets a
    // duplicate and folder stays usable for unlinkat() and for the caller.
    const int listed = ::dup(folder);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    struct Picture
    {
        QByteArray name;
        qint64 modifiedNs;
        qint64 size;
    };
    std::vector<Picture> pictures;
    qint64 bytes = 0;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st{};
        if (!isKeptName(entry->d_name) || ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        // Nanoseconds, so that pictures written within the same second still sort by age.
        pictures.push_back({entry->d_name, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                            qint64(st.st_size)});
        bytes += st.st_size;
    }
    ::closedir(dir);
    std::sort(pictures.begin(), pictures.end(),
              [](const Picture &a, const Picture &b) { return a.modifiedNs < b.modifiedNs; });
    qsizetype count = qsizetype(pictures.size());
    // Oldest first, until both bounds hold: with 502 small pictures the two oldest go, while a few
    // large ones can go on bytes alone.
    for (const Picture &p : pictures) {
        if (count <= MaxKeptCovers && bytes <= MaxKeptCoverBytes)
            break;
        if (p.name == kept)
            continue;
        // unlink never follows: what is there now goes, and nothing it might point at.
        if (::unlinkat(folder, p.name.constData(), 0) == 0) {
            // Counted down only when the removal worked; after a failure the loop goes on to the
            // next oldest instead.
            --count;
            bytes -= p.size;
            qCDebug(lcCovers) << "picture removed, the covers folder is full:" << p.name;
        }
    }
}

} // namespace

QString keepEmbeddedCover(const QByteArray &bytes, const QString &folder, QString *problem)
{
    QString why;
    auto refuse = [&](const QString &reason) {
        if (problem)
            *problem = reason;
        else
            qCWarning(lcCovers).noquote() << reason;
        return QString();
    };
    if (bytes.size() > MaxCoverBytes)
        return refuse(QStringLiteral("embedded picture of %1 bytes left out: larger than 16 MB").arg(bytes.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // With no format set, QImageReader works it out from the content. Its answer and the signature
    // check must agree before anything is written.
    const QByteArray format = reader.format().toLower();
    if ((format != "jpeg" && format != "png" && format != "jpg") || pictureFormat(bytes.left(8)).isEmpty())
        return refuse(QStringLiteral("embedded picture left out: not a JPEG or PNG picture"));
    // Comes after the checks, so an unfit picture is reported even when no folder is set; a fit
    // one then gives an empty path and no problem.
    if (folder.isEmpty())
        return {};
    const OwnFile dir = OwnFile::folder(folder, true);
    if (!dir.isOpen())
        return refuse(QStringLiteral("%1 is %2 - left alone; no picture is kept there")
                          .arg(folder, dir.problem().isEmpty() ? QStringLiteral("missing") : dir.problem()));
    // Half of the SHA-256 digest in hex, 32 of 64 digits. Equal bytes give an equal name, so an
    // album whose songs carry the same picture takes one file.
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32);
    const QByteArray name = hash + (format == "png" ? ".png" : ".jpg");
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
    struct stat st{};
    // Looked up relative to the open folder, so the lookup, the write and the trimming work on one
    // folder even if its path is renamed meanwhile.
    if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
            return refuse(QStringLiteral("%1 is no regular file - left alone").arg(path));
        // The name already stands for the bytes, so an equal size is taken as the same picture; a
        // file of another size, such as one cut short, is written anew.
        if (st.st_size == bytes.size()) {
            // Used again: the last to go when the folder is trimmed.
            ::utimensat(dir.fd(), name.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
            return path;
        }
    }
    if (!OwnFile::replace(dir.fd(), name, bytes, &why))
        return refuse(QStringLiteral("cannot keep the embedded picture in %1: %2").arg(path, why));
    trimCovers(dir.fd(), name);
    return path;
}

bool isCoverFile(const QString &path, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st{};
    // Looked at before it is opened: a link to a device or a FIFO is never opened.
    if (::stat(name.constData(), &st) != 0) {
        *problem = QStringLiteral("cannot be read");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *problem = QStringLiteral("no regular file");
        return false;
    }
    // The path may name something else since stat(). O_NONBLOCK keeps the open from hanging if
    // that is a FIFO, and fstat() below checks what was really opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *problem = QStringLiteral("cannot be read");
        return false;
    }
    struct stat opened{};
    char head[8] = {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    const ssize_t got = regular ? ::pread(fd, head, sizeof head, 0) : -1;
    ::close(fd);
    if (!regular) {
        *problem = QStringLiteral("no regular file");
        return false;
    }
    if (opened.st_size > MaxCoverBytes) {
        *problem = QStringLiteral("larger than 16 MB");
        return false;
    }
    // Fewer than eight bytes may have been read: three are enough for a JPEG match, a PNG needs
    // all eight.
    if (got <= 0 || pictureFormat(QByteArray(head, int(got))).isEmpty()) {
        *problem = QStringLiteral("not a JPEG or PNG picture");
        return false;
    }
    return true;
}

QString FolderCovers::find(const QByteArray &songPath)
{
    const QString folder = QFileInfo(QFile::decodeName(songPath)).absolutePath();
    // An empty answer is remembered as well, so a folder without a fitting picture is neither
    // listed nor warned about again for each of its songs.
    if (folder == m_folder)
        return m_cover;
    m_folder = folder;
    m_cover.clear();
    // QDir::System also lists FIFOs, devices and broken links, so one named like a cover is
    // refused with a reason rather than passed over.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Readable);
    // The stem is the outer loop, so it outranks the listing order: cover.png wins over
    // folder.jpg. A refused file only moves the search on to the next name.
    for (const char *stem : {"cover", "folder", "front"}) {
        for (const QString &name : names) {
            const QString lower = name.toLower();
            const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || lower.left(dot) != QLatin1String(stem))
                continue;
            const QString ext = lower.mid(dot + 1);
            if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") && ext != QLatin1String("png"))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            QString problem;
            if (!isCoverFile(path, &problem)) {
                qCWarning(lcCovers).noquote() << path << "is not shown as the song's picture:" << problem;
                continue;
            }
            m_cover = path;
            return m_cover;
        }
    }
    return m_cover;
}
