// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlistsort.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

class TagCache;

// Reads what a sort needs of each song's tags, on a thread of the lowest
// priority, through a song worker of the lowest priority (never in the
// player: a song's tags are not to be trusted), and keeps them in the tag
// cache. Threads: read(), tagsOf() and the signals on the main thread; the
// reading on a thread of its own, which shares with them only the state
// behind m_shared (its lock guards it), so that a thread held by a drive
// that does not answer is let go when this goes, never waited for.
class SortTagReader : public QObject
{
    Q_OBJECT
public:
    explicit SortTagReader(std::shared_ptr<TagCache> cache, QObject *parent = nullptr);
    ~SortTagReader() override;

    // Reads the tags of paths, those in the cache from it; replaces a read
    // underway. done() when all are known.
    void read(const std::vector<QByteArray> &paths);
    bool isReading() const { return m_reading; }
    // What the last read found; empty tags for a song it could not read.
    SortTags tagsOf(const QByteArray &path) const;

    // How long going waits for the thread to end before it lets it go.
    static constexpr int EndWaitMs = 1000;

signals:
    void progress(int read, int total);
    void done();

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared);
    static SortTags readOne(Shared &shared, const QByteArray &path);
    static void tell(const std::shared_ptr<Shared> &shared, quint64 serial, int read, int total, bool finished);
    void told(quint64 serial, int read, int total, bool finished);

    std::shared_ptr<Shared> m_shared;
    bool m_reading = false; // a read not done yet
};
