// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLoudness)

class OwnFile;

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

// The loudness measured of each song, kept in an append-only log (a line a
// measure; of two lines for one path the later wins): a measure costs one
// line appended, never the whole cache written again. When its dead lines
// (replaced or unreadable) outnumber the live ones, the log is written anew
// with the live ones alone and renamed over the old. Appends hold a shared
// flock on the lock file beside it and the rewrite an exclusive one, so
// players that share the cache keep each other's measures; the rewrite
// reads the log again under its lock and keeps what others appended.
// Bounds: only the last MaxReadBytes of the log are read (older measures
// are forgotten, and measured again when they play); a rewrite keeps the
// newest measures that fit in MaxKeptBytes, so all of it is read next time.
// The log, its folder and the lock must be what they should be (a regular
// file, a real folder): anything else is left alone, said once, and the
// measures are kept for this run only.
// Safe to use from any thread; load(), insert() and compact() touch the
// disk and may wait for another player's lock: not for the main thread.
class LoudnessCache
{
public:
    // file: where it is kept; empty: for this run only.
    explicit LoudnessCache(const QString &file = {});

    // What is known of the file as key has it now; nothing for a file
    // measured before it changed, or whose measure is not loaded yet.
    std::optional<MeasuredGain> find(const FileKey &key) const;
    // Kept for this run and appended to the file; false (and said) when
    // it could not be appended.
    bool insert(const FileKey &key, const MeasuredGain &gain);
    // Reads the file once (a second caller waits for the first); a line that
    // cannot be read is left out, and said.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Writes the log anew with its live lines alone; false when it cannot.
    bool compact();

    static constexpr qint64 MaxReadBytes = 8 << 20;
    static constexpr qint64 MaxKeptBytes = 4 << 20;
    static constexpr qsizetype MaxLineBytes = 16 << 10;

private:
    struct Entry
    {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        MeasuredGain gain;
        qint64 order = 0; // later lines are newer
    };
    struct Log
    {
        QHash<QByteArray, Entry> entries;
        qint64 lines = 0;
        bool cut = false; // longer than what was read
    };

    void read();
    std::optional<Log> readLog(const OwnFile &folder) const;
    void merge(QHash<QByteArray, Entry> &&read);
    bool compactLocked(const OwnFile &folder);
    bool compactionDue() const;
    void tell(const QString &what) const;

    const QString m_file;
    QString m_folder;
    QByteArray m_name;
    mutable std::mutex m_lock;
    QHash<QByteArray, Entry> m_entries;
    mutable QHash<QByteArray, bool> m_changedTold;
    std::once_flag m_loadOnce;
    std::atomic<bool> m_loaded{false};
    std::mutex m_fileLock; // one disk change at a time in this process
    qint64 m_fileLines = 0; // lines in the log as last seen, ours appended since included
    qint64 m_fileLive = 0;
    mutable std::atomic<bool> m_told{false};
};
