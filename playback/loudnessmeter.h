// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"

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

// The EBU R128 integrated loudness and sample peak of the song GStreamer
// opens as uri, decoded as fast as it goes on threads at the lowest
// priority; as a gain to -18 LUFS. None when it cannot be decoded, holds
// no sound, or cancel is set meanwhile.
// missingPlugin, when given, says whether the decode wanted a plugin the registry lacks.
std::optional<MeasuredGain> measureLoudness(const QByteArray &uri, const std::atomic<bool> &cancel,
                                            bool *missingPlugin = nullptr);

// Measures the songs that have no measure in the cache and either no gain
// tag (when untagged is set) or a gain tag without its peak, one at a time,
// on a thread of its own at the lowest priority, and keeps what it finds in
// the cache. That thread reads the cache first, as soon as the meter is made.
class LoudnessMeter : public QObject
{
    Q_OBJECT
public:
    explicit LoudnessMeter(std::shared_ptr<LoudnessCache> cache, bool untagged = true, QObject *parent = nullptr);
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
    const bool m_untagged;
    std::mutex m_lock;
    std::condition_variable m_wake;
    QList<QByteArray> m_wanted;
    QByteArray m_current;
    QList<QByteArray> m_settled; // not to be measured, or not measurable, as "path size modified"
    bool m_quit = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread; // last: started once the rest is made
};
