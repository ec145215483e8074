// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"
#include "playback/songworker.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class LoudnessCache;
class SongChecker;

// Measures the songs that have no measure in the cache and either no gain
// tag (when untagged is set) or a gain tag without its peak, one at a time,
// in a song worker of its own (measureLoudness, at the lowest priority
// there), and keeps what it finds in the cache. Their tags are what checker
// read; a song that crashes the worker or runs over MeasureBound is marked
// unreadable there. Its thread reads the cache first, as soon as the meter
// is made.
class LoudnessMeter : public QObject
{
    Q_OBJECT
public:
    // A three-hour mix, decoded at the lowest priority on a busy machine.
    static constexpr std::chrono::seconds MeasureBound{300};

    LoudnessMeter(std::shared_ptr<LoudnessCache> cache, std::shared_ptr<SongChecker> checker, bool untagged = true,
                  QObject *parent = nullptr);
    ~LoudnessMeter() override;

    // The songs to measure, the most wanted first; replaces what was asked
    // before. The song being measured goes on while it is still asked for.
    void measure(const QList<QByteArray> &paths);
    // Stops what is measured now and forgets what was asked.
    void stop();

signals:
    // From the meter's thread: path's measure is in the cache.
    void measured(const QByteArray &path);

private:
    void run();
    void measureOne(const QByteArray &path);

    std::shared_ptr<LoudnessCache> m_cache;
    std::shared_ptr<SongChecker> m_checker;
    const bool m_untagged;
    SongWorker m_worker{SongWorker::Priority::Lowest};
    std::mutex m_lock;
    std::condition_variable m_wake;
    QList<QByteArray> m_wanted;
    QByteArray m_current;
    QList<QByteArray> m_settled; // not to be measured, or not measurable, as "path size modified"
    bool m_quit = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread; // last: started once the rest is made
};
