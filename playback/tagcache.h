// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudnesscache.h"
#include "playlist/playlistsort.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// What the tags of each song say that a sort orders by, kept beside the
// loudness cache by each file's name, size and time, in a log of a line a
// song (of two lines for one path the later wins). A log larger than
// MaxReadBytes is not read and is written anew. Safe from any thread;
// load() and insert() touch the disk: not for the main thread.
class TagCache
{
public:
    // file: where it is kept; empty: for this run only.
    explicit TagCache(const QString &file = {});

    std::optional<SortTags> find(const FileKey &key) const;
    // What was last found of path, whatever its file is now; for showing.
    std::optional<SortTags> lastKnown(const QByteArray &path) const;
    void insert(const FileKey &key, const SortTags &tags);
    // Reads the file once.
    void load();

    static constexpr qint64 MaxReadBytes = 16 << 20;

    // One line of the log, and back.
    static QByteArray line(const FileKey &key, const SortTags &tags);
    static bool parse(const QByteArray &line, FileKey &key, SortTags &tags);

private:
    struct Entry
    {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        SortTags tags;
    };
    const QString m_file;
    mutable std::mutex m_lock;
    QHash<QByteArray, Entry> m_entries;
    bool m_loaded = false;
    bool m_writeAnew = false;
};
