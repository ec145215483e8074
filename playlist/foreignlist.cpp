// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/foreignlist.h"

#include "playlist/pathtable.h"
#include "playlist/streamurl.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any list of stations or songs; a larger file is no list.
constexpr qint64 MaxListBytes = 4 << 20;
// A refused entry named in a message is cut to about this.
constexpr qsizetype MaxShownLength = 120;

QString shownName(const QByteArray &path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

QString shownEntry(const QString &text)
{
    QString clean = withoutUserInfo(text);
    clean.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (clean.size() > MaxShownLength)
        clean = clean.left(MaxShownLength / 2) + QChar(0x2026) + clean.right(MaxShownLength / 2);
    return clean;
}

// "name:" before any '/': a URI of some scheme rather than a file's name.
bool hasScheme(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0 || text.left(colon).contains('/'))
        return false;
    return std::all_of(text.cbegin(), text.cbegin() + colon, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
               || c == '.';
    });
}

class EntryTaker
{
public:
    EntryTaker(const QByteArray &folder, ForeignList &out) : m_folder(folder), m_out(out) {}

    // False once the list holds as many entries as the playlist can.
    bool take(const QByteArray &entry)
    {
        if (entry.isEmpty())
            return true;
        if (int(m_out.entries.size()) >= PathTable::Capacity) {
            m_out.cut = true;
            return false;
        }
        // A NUL would end the name that is looked at before the one that is kept.
        if (entry.size() >= PATH_MAX || entry.contains('\0')) {
            m_out.refused << shownEntry(QString::fromUtf8(entry));
        } else if (hasStreamScheme(entry)) {
            m_out.entries.push_back(entry);
        } else if (entry.startsWith("file:")) {
            const QUrl url = QUrl::fromEncoded(entry);
            const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            if (url.isLocalFile() && url.host().isEmpty() && path.startsWith('/') && path.size() < PATH_MAX)
                m_out.entries.push_back(path);
            else
                m_out.refused << shownEntry(QString::fromUtf8(entry));
        } else if (hasScheme(entry)) {
            m_out.refused << shownEntry(QString::fromUtf8(entry));
        } else {
            m_out.entries.push_back(entry.startsWith('/') ? entry : m_folder + '/' + entry);
        }
        return true;
    }

private:
    QByteArray m_folder;
    ForeignList &m_out;
};

QString unreadable(const QByteArray &path)
{
    return QCoreApplication::translate("ForeignList", "The playlist %1 cannot be read.").arg(shownName(path));
}

// [playlist], then FileN=entry lines in any order; the rest (TitleN,
// LengthN, NumberOfEntries, Version) is not needed.
void readPls(const QByteArray &path, const QByteArray &data, EntryTaker &taker, ForeignList &out)
{
    std::vector<std::pair<qint64, QByteArray>> files;
    bool header = false;
    for (QByteArray line : data.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (!header) {
            if (line.toLower() != "[playlist]") {
                out.error = unreadable(path);
                return;
            }
            header = true;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || !line.left(4).toLower().startsWith("file"))
            continue;
        bool number = false;
        const qint64 n = line.mid(4, equals - 4).trimmed().toLongLong(&number);
        if (number && n > 0)
            files.emplace_back(n, line.mid(equals + 1).trimmed());
    }
    if (!header) {
        out.error = unreadable(path);
        return;
    }
    std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &file : files)
        if (!taker.take(file.second))
            return;
}

// <playlist><trackList><track><location>: the first location of each track.
// A document type is refused before anything it declares could be used.
void readXspf(const QByteArray &path, const QByteArray &data, EntryTaker &taker, ForeignList &out)
{
    const QUrl base = QUrl::fromLocalFile(QFile::decodeName(path));
    QXmlStreamReader xml(data);
    int depth = 0;
    bool inTrack = false;
    bool located = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            out.error = unreadable(path);
            return;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 1 && name != QLatin1String("playlist")) {
                out.error = unreadable(path);
                return;
            }
            if (depth == 3 && name == QLatin1String("track")) {
                inTrack = true;
                located = false;
            } else if (depth == 4 && inTrack && !located && name == QLatin1String("location")) {
                located = true;
                const QString text = xml.readElementText().trimmed();
                --depth; // readElementText() read its end
                if (text.isEmpty())
                    continue;
                const QUrl url(text);
                const QByteArray entry = url.isRelative() ? base.resolved(url).toEncoded() : text.toUtf8();
                if (!taker.take(entry))
                    return;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3)
                inTrack = false;
            --depth;
        }
    }
    if (xml.hasError())
        out.error = unreadable(path);
}

// Not blocking, and only a plain file: a FIFO or a device in its place
// would hang the window or never end.
bool readPlainFile(const QByteArray &path, QByteArray &data)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    QFile file;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxListBytes
                    && file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
                    // One byte more than it holds: a list that grew meanwhile is seen to.
                    && (data = file.read(st.st_size + 1), file.error() == QFileDevice::NoError)
                    && data.size() <= st.st_size;
    file.close();
    ::close(fd);
    return ok;
}

} // namespace

bool isForeignList(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".pls") || lower.endsWith(".xspf");
}

ForeignList readForeignList(const QByteArray &path)
{
    ForeignList out;
    QByteArray data;
    if (!readPlainFile(path, data)) {
        out.error = unreadable(path);
        return out;
    }
    const qsizetype slash = path.lastIndexOf('/');
    EntryTaker taker(slash <= 0 ? QByteArray() : path.left(slash), out);
    if (path.toLower().endsWith(".pls"))
        readPls(path, data, taker, out);
    else
        readXspf(path, data, taker, out);
    if (!out.error.isEmpty()) {
        out.entries.clear();
        out.refused.clear();
        out.cut = false;
    } else if (out.entries.empty() && out.refused.isEmpty()) {
        out.error = QCoreApplication::translate("ForeignList", "The playlist %1 lists no songs.").arg(shownName(path));
    }
    return out;
}
