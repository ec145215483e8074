// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnesscache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <utility>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcLoudness, "musicplayer.loudness", QtWarningMsg)

namespace {

const QByteArray Header = "# musicplayer loudness 1: size, modified (ns), gain (dB), peak, path (percent-encoded)";

} // namespace

FileKey fileKey(int fd, const QByteArray &path)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {path};
    return {path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

LoudnessCache::LoudnessCache(const QString &file) : m_file(file) {}

std::optional<MeasuredGain> LoudnessCache::find(const FileKey &key) const
{
    std::lock_guard locked(m_lock);
    const auto it = m_entries.constFind(key.path);
    if (it == m_entries.cend())
        return std::nullopt;
    if (it->size != key.size || it->modifiedNs != key.modifiedNs) {
        if (!std::exchange(m_changedTold[key.path], true))
            qCWarning(lcLoudness) << "measured before it changed, measured again:" << key.path;
        return std::nullopt;
    }
    return it->gain;
}

void LoudnessCache::insert(const FileKey &key, const MeasuredGain &gain)
{
    std::lock_guard locked(m_lock);
    m_entries.insert(key.path, {key.size, key.modifiedNs, gain});
    m_changedTold.remove(key.path);
}

void LoudnessCache::load()
{
    std::call_once(m_loaded, [this] { read(); });
}

void LoudnessCache::read()
{
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return; // none yet
    QHash<QByteArray, Entry> read;
    int bad = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        bool ok[4] = {};
        Entry e;
        if (fields.size() == 5) {
            e.size = fields[0].toLongLong(&ok[0]);
            e.modifiedNs = fields[1].toLongLong(&ok[1]);
            e.gain.gainDb = fields[2].toDouble(&ok[2]);
            e.gain.peak = fields[3].toDouble(&ok[3]);
        }
        const QByteArray path = fields.size() == 5 ? QByteArray::fromPercentEncoding(fields[4]) : QByteArray();
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || path.isEmpty() || !std::isfinite(e.gain.gainDb)
            || std::abs(e.gain.gainDb) > 51 || !std::isfinite(e.gain.peak) || e.gain.peak < 0) {
            ++bad;
            continue;
        }
        read.insert(path, e);
    }
    if (bad > 0)
        qCWarning(lcLoudness) << bad << "unreadable lines left out of" << m_file;
    std::lock_guard locked(m_lock);
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (!m_entries.contains(it.key()))
            m_entries.insert(it.key(), it.value());
}

bool LoudnessCache::save() const
{
    if (m_file.isEmpty())
        return true;
    QByteArray text = Header + '\n';
    {
        std::lock_guard locked(m_lock);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            text += QByteArray::number(it->size) + '\t' + QByteArray::number(it->modifiedNs) + '\t'
                + QByteArray::number(it->gain.gainDb, 'f', 2) + '\t' + QByteArray::number(it->gain.peak, 'f', 6)
                + '\t' + it.key().toPercentEncoding("/") + '\n';
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        qCWarning(lcLoudness) << "cannot write" << m_file << out.errorString();
        return false;
    }
    return true;
}
