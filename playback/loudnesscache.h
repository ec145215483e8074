// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QString>

#include <mutex>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLoudness)

// Which file, as it is now: a measure holds only while both stay.
struct FileKey
{
    QByteArray path;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool isValid() const { return size >= 0; }
};

// The key of the open file fd, named path.
FileKey fileKey(int fd, const QByteArray &path);

// The loudness measured of each song, kept in a file of its own (a line a
// song) that is written whole into a new file and renamed over the old.
// Safe to use from any thread.
class LoudnessCache
{
public:
    // file: where it is kept; empty: for this run only.
    explicit LoudnessCache(const QString &file = {});

    // What was measured of the file as key has it now; nothing for a file
    // measured before it changed.
    std::optional<MeasuredGain> find(const FileKey &key) const;
    void insert(const FileKey &key, const MeasuredGain &gain);
    // Reads the file once (a second caller waits for the first); a line that
    // cannot be read is left out, and said.
    void load();
    // Writes every entry; false (and said) when that fails.
    bool save() const;

private:
    void read();

    struct Entry
    {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        MeasuredGain gain;
    };
    const QString m_file;
    mutable std::mutex m_lock;
    QHash<QByteArray, Entry> m_entries;
    mutable QHash<QByteArray, bool> m_changedTold;
    std::once_flag m_loaded;
};
