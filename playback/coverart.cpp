// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/coverart.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcCovers, "musicplayer.covers", QtWarningMsg)

namespace {

constexpr qsizetype MaxCoverBytes = 16 << 20;

} // namespace

QString keepEmbeddedCover(const QByteArray &bytes, const QString &folder)
{
    if (bytes.size() > MaxCoverBytes) {
        qCWarning(lcCovers) << "embedded picture of" << bytes.size() << "bytes left out: larger than 16 MB";
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format != "jpeg" && format != "png" && format != "jpg") {
        qCWarning(lcCovers) << "embedded picture left out: not a JPEG or PNG picture";
        return {};
    }
    if (folder.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32);
    const QString name = QString::fromLatin1(hash) + QLatin1String(format == "png" ? ".png" : ".jpg");
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(folder);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(lcCovers) << "cannot keep the embedded picture in" << path << out.errorString();
        return {};
    }
    return path;
}

QString FolderCovers::find(const QByteArray &songPath)
{
    const QString folder = QFileInfo(QFile::decodeName(songPath)).absolutePath();
    if (folder == m_folder)
        return m_cover;
    m_folder = folder;
    m_cover.clear();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable);
    for (const char *stem : {"cover", "folder", "front"}) {
        for (const QString &name : names) {
            const QString lower = name.toLower();
            const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || lower.left(dot) != QLatin1String(stem))
                continue;
            const QString ext = lower.mid(dot + 1);
            if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png")) {
                m_cover = folder + QLatin1Char('/') + name;
                return m_cover;
            }
        }
    }
    return m_cover;
}
