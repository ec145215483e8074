// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlistsort.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SongWorker;
class TagCache;

// Reads what a sort needs of each song's tags, on a thread of the lowest
// priority, through a song worker of the lowest priority (never in the
// player: a song's tags are not to be trusted), and keeps them in the tag
// cache. Threads: read() and the signals on the main thread; the reading
// on its own; m_lock guards what they share.
class SortTagReader : public QObject
{
    Q_OBJECT
public:
    explicit SortTagReader(std::shared_ptr<TagCache> cache, QObject *parent = nullptr);
    ~SortTagReader() override;

    // Reads the tags of paths, those in the cache from it; replaces a read
    // underway. done() when all are known.
    void read(const std::vector<QByteArray> &paths);
    bool isReading() const;
    // What the last read found; empty tags for a song it could not read.
    SortTags tagsOf(const QByteArray &path) const;
    TagCache &cache() const { return *m_cache; }

signals:
    void progress(int read, int total);
    void done();

private:
    void run();
    SortTags readOne(const QByteArray &path);
    void tell(quint64 serial, int read, int total, bool finished);

    std::shared_ptr<TagCache> m_cache;
    std::unique_ptr<SongWorker> m_worker;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<QByteArray> m_paths; // with m_lock: the read asked for
    quint64 m_serial = 0;            // with m_lock: counts reads asked for
    bool m_reading = false;          // main thread: a read not done yet
    QHash<QByteArray, SortTags> m_found; // with m_lock
    bool m_quit = false;
    std::thread m_thread; // last
};
