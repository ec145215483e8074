// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/loudnessmeter.h"

#include "playback/loudnesscache.h"
#include "playback/songchecker.h"
#include "playback/songfile.h"

// Keeps one thread that takes songs from m_wanted and fills the cache with their loudness. run()
// hands each path to measureOne(), which gives up early when the cache, m_settled or the song's
// tags leave nothing to measure, and otherwise asks m_worker. measure() and stop() change the
// queue under m_lock and interrupt the current song through m_cancel and m_worker.cancel().
LoudnessMeter::LoudnessMeter(std::shared_ptr<LoudnessCache> cache, std::shared_ptr<SongChecker> checker, bool untagged,
                             QObject *parent)
    : QObject(parent), m_cache(std::move(cache)), m_checker(std::move(checker)), m_untagged(untagged),
      m_thread([this] { run(); })
{
}

// Both flags are set under m_lock, so run() cannot test its wait condition just before and then
// miss the wake-up. The worker is cancelled before join(), which waits for measureOne() to return.
LoudnessMeter::~LoudnessMeter()
{
    {
        std::lock_guard locked(m_lock);
        m_quit = true;
        m_cancel = true;
    }
    m_wake.notify_all();
    m_worker.cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void LoudnessMeter::measure(const QList<QByteArray> &paths)
{
    {
        std::lock_guard locked(m_lock);
        m_wanted = paths;
        // m_current is set only while measureOne() runs. With A being measured, a new list of B
        // and A leaves just B queued.
        if (!m_current.isEmpty()) {
            // One stopped already is measured again, after the rest.
            if (paths.contains(m_current) && !m_cancel)
                m_wanted.removeAll(m_current);
            else
                m_cancel = true;
        }
    }
    if (m_cancel)
        m_worker.cancel();
    m_wake.notify_all();
}

void LoudnessMeter::stop()
{
    std::lock_guard locked(m_lock);
    m_wanted.clear();
    if (!m_current.isEmpty()) {
        m_cancel = true;
        m_worker.cancel();
    }
}

void LoudnessMeter::run()
{
    // The first song does not wait for what the cache holds: it is read here.
    // This thread only waits for the worker: what decodes runs there, at the
    // lowest priority.
    m_cache->load();
    std::unique_lock locked(m_lock);
    for (;;) {
        m_wake.wait(locked, [this] { return m_quit || !m_wanted.isEmpty(); });
        if (m_quit)
            return;
        m_current = m_wanted.takeFirst();
        m_cancel = false;
        const QByteArray path = m_current;
        // measureOne() takes m_lock itself, and a std::mutex cannot be locked twice by one thread.
        locked.unlock();
        measureOne(path);
        locked.lock();
        m_current.clear();
    }
}

void LoudnessMeter::measureOne(const QByteArray &path)
{
    QString reason;
    const SongFile song = SongFile::open(path, &reason);
    if (!song.isOpen() || m_checker->isGone())
        return;
    const FileKey key = fileKey(song.fd(), path);
    // Size and modification time are part of the entry, so a file that has changed is looked at
    // again.
    const QByteArray settled = path + ' ' + QByteArray::number(key.size) + ' ' + QByteArray::number(key.modifiedNs);
    {
        std::lock_guard locked(m_lock);
        if (m_settled.contains(settled))
            return;
    }
    if (m_cache->find(key))
        return;
    auto settle = [&] {
        std::lock_guard locked(m_lock);
        m_settled.append(settled);
        if (m_settled.size() > 256)
            m_settled.removeFirst();
    };
    // Its own tags say how loud it is and how far it may be raised: nothing
    // to measure. The checker reads them, and checks it, first.
    const SongVerdict verdict =
        m_checker->verdict(song.fd(), path, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                SongChecker::TagsBound + SongChecker::CheckBound));
    // Nothing is settled here, so the song can be asked for again.
    if (m_cancel || !verdict.tags)
        return;
    const GainTags &tags = verdict.tags->gains;
    // A gain with its peak needs no measuring, a gain without its peak does, and a song with no
    // gain is measured only when m_untagged is set.
    if (verdict.unreadable || (tags.hasGain() ? !tags.lacksPeak() : !m_untagged)) {
        settle();
        return;
    }
    const SongWorker::Reply reply = m_worker.ask(SongRequest::Measure, song.fd(), MeasureBound);
    switch (reply.result) {
    case SongWorker::Result::Cancelled:
    case SongWorker::Result::Gone:
        return;
    case SongWorker::Result::Failed:
        m_checker->markUnreadable(key);
        settle();
        return;
    case SongWorker::Result::Done:
        break;
    }
    const std::optional<MeasuredGain> gain =
        reply.outcome == SongOutcome::Done ? decodeGain(reply.body) : std::nullopt;
    if (!gain) {
        settle();
        return;
    }
    m_cache->insert(key, *gain);
    emit measured(path);
}
