// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudnesscache.h"
#include "playback/songworker.h"
#include "playback/tagreader.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

// What the song worker found of a song as its file is now.
struct SongVerdict
{
    // It crashed the worker or ran over a bound: it is never handed to playback.
    bool unreadable = false;
    // GStreamer's own parsing got through it to its first sample, or said cleanly why not.
    bool checked = false;
    std::optional<SongTags> tags; // none: not read (yet), or no worker
    bool known() const { return unreadable || (checked && tags); }
};

// Reads the tags of songs and checks them in a song worker of its own, on a
// thread of its own, ahead of their play, and keeps what it found for the
// run, by each file's name, size and time. The bounds each request gets:
// TagsBound and CheckBound.
class SongChecker
{
public:
    static constexpr std::chrono::seconds TagsBound{2};
    static constexpr std::chrono::seconds CheckBound{5};

    SongChecker();
    ~SongChecker();

    // The songs to read and check next, the first first; replaces what was
    // asked before and is not underway.
    void checkAhead(const QList<QByteArray> &paths);
    // What is known of the open file fd named path, waiting up to wait for
    // it: asked at once, before the songs ahead, when it is not known. With
    // tagsWait, it waits that long for the tags alone once wait has passed.
    SongVerdict verdict(int fd, const QByteArray &path, std::chrono::milliseconds wait,
                        std::chrono::milliseconds tagsWait = {});
    // Whether path, as key has it, was found unreadable; and so marks it.
    bool isUnreadable(const FileKey &key) const;
    void markUnreadable(const FileKey &key);
    // No worker runs, nor will this run: nothing is read or checked.
    bool isGone() const { return m_worker.isGone(); }
    const SongWorker &worker() const { return m_worker; }

private:
    struct Job
    {
        QByteArray path;
        int fd = -1; // -1: opened by path when its turn comes
    };
    static QByteArray keyOf(const FileKey &key);
    void run();
    void work(const Job &job);
    void keepLocked(const QByteArray &key);

    SongWorker m_worker;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_found;
    std::deque<Job> m_jobs;
    QHash<QByteArray, SongVerdict> m_verdicts;
    QList<QByteArray> m_order; // m_verdicts' keys, the oldest first
    QByteArray m_underway;     // the key being worked on
    bool m_quit = false;
    std::thread m_thread; // last: started once the rest is made
};
