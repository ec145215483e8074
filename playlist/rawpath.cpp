// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/rawpath.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Turns a displayed path back into the file system's bytes, working from the first folder down. A
// path without U+FFFD, or one whose plain encoding exists, is returned at once. Otherwise each
// doubtful part is looked up in the folder resolved so far, so earlier parts must be settled
// first.
bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The one entry of folder whose name decodes to name, or nothing.
QByteArray matchEntry(const QByteArray &folder, const QString &name)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return QByteArray();
    QByteArray found;
    int matches = 0;
    while (dirent *entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name) == name) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two names with different odd bytes can decode to the same text, and picking either might
    // name the wrong file.
    return matches == 1 ? found : QByteArray();
}

} // namespace

QByteArray fileSystemPath(const QString &path)
{
    const QByteArray plain = QFile::encodeName(path);
    if (!path.contains(QChar::ReplacementCharacter) || exists(plain))
        return plain;
    QByteArray resolved = path.startsWith(QLatin1Char('/')) ? QByteArray("/") : QByteArray();
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray bytes = QFile::encodeName(part);
        if (part.contains(QChar::ReplacementCharacter) && !exists(resolved + bytes)) {
            bytes = matchEntry(resolved, part);
            if (bytes.isEmpty())
                return plain;
        }
        resolved += bytes;
        resolved += '/';
    }
    // Takes off the slash added after the last part, but leaves "/" whole.
    if (resolved.size() > 1 && !path.endsWith(QLatin1Char('/')))
        resolved.chop(1);
    return resolved;
}
