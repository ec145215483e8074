// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songchecker.h"

#include "playback/songfile.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Verdicts kept for the run; the tags (with their pictures) of the last few only.
constexpr qsizetype KeptVerdicts = 4096;
// Must stay below KeptVerdicts, as the tags kept are those of the newest verdicts.
constexpr qsizetype KeptTags = 8;

} // namespace

// One background thread does all the asking of the song worker; the other methods only queue jobs
// and look up verdicts under m_lock. m_wake tells the thread of new jobs or the end, m_found tells
// waiting callers of new verdicts. The thread starts in this initializer and uses the lock, the
// queue and the conditions at once, so they have to be constructed before it.
SongChecker::SongChecker() : m_thread([this] { run(); }) {}

SongChecker::~SongChecker()
{
    {
        std::lock_guard locked(m_lock);
        m_quit = true;
        // Queued jobs own their descriptors. One already taken off the queue is closed by work().
        for (const Job &job : m_jobs)
            if (job.fd >= 0)
                ::close(job.fd);
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_worker.cancel();
    // Comes last: the thread must have been woken and its request to the worker cancelled, or the
    // join could wait for a whole check.
    m_thread.join();
}

// Size and time are part of the key, so a changed file gets a new verdict. A path cannot hold a
// NUL, which keeps it apart from the numbers: without it, /a1 of size 2 and /a of size 12 would
// both begin /a12.
QByteArray SongChecker::keyOf(const FileKey &key)
{
    return key.path + '\0' + QByteArray::number(key.size) + ' ' + QByteArray::number(key.modifiedNs);
}

// Replaces the earlier list of songs to look at ahead, and does not interrupt the job under way.
void SongChecker::checkAhead(const QList<QByteArray> &paths)
{
    {
        std::lock_guard locked(m_lock);
        // Those asked by the player itself, with their file, stay first.
        std::erase_if(m_jobs, [](const Job &job) { return job.fd < 0; });
        for (const QByteArray &path : paths)
            m_jobs.push_back({path, -1});
    }
    m_wake.notify_all();
}

// Looks the song up and, if need be, has it checked and waits. It may return with less than a full
// verdict when time runs out. With both waits at zero it is a mere lookup and queues nothing.
SongVerdict SongChecker::verdict(int fd, const QByteArray &path, std::chrono::milliseconds wait,
                                 std::chrono::milliseconds tagsWait)
{
    const auto start = std::chrono::steady_clock::now();
    const FileKey file = fileKey(fd, path);
    if (!file.isValid())
        return {};
    const QByteArray key = keyOf(file);
    std::unique_lock locked(m_lock);
    auto current = [&] {
        const auto v = m_verdicts.constFind(key);
        return v != m_verdicts.cend() ? *v : SongVerdict{};
    };
    if (current().known() || (wait.count() <= 0 && tagsWait.count() <= 0) || m_worker.isGone())
        return current();
    // A song being worked on or already queued with a descriptor is not queued again. One queued
    // only by checkAhead() is, so that it goes to the front.
    const bool asked = m_underway == key || std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job &job) {
                           return job.fd >= 0 && job.path == path;
                       });
    if (!asked) {
        // The job outlives this call when the wait runs out, and the caller may close fd by then,
        // so it gets a duplicate of its own.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own >= 0) {
            m_jobs.push_front({path, own});
            m_wake.notify_all();
        }
    }
    m_found.wait_until(locked, start + wait, [&] { return current().known() || m_worker.isGone(); });
    // Both waits are measured from start, so they overlap: 50 ms and 200 ms end at 200, not 250.
    // In the second part the tags alone are enough to return.
    m_found.wait_until(locked, start + std::max(wait, tagsWait), [&] {
        const SongVerdict v = current();
        return v.known() || v.tags || m_worker.isGone();
    });
    return current();
}

bool SongChecker::isUnreadable(const FileKey &key) const
{
    std::lock_guard locked(m_lock);
    return m_verdicts.value(keyOf(key)).unreadable;
}

void SongChecker::markUnreadable(const FileKey &key)
{
    {
        std::lock_guard locked(m_lock);
        const QByteArray k = keyOf(key);
        // Makes an entry when there is none yet, so a song can be marked that was never checked.
        m_verdicts[k].unreadable = true;
        m_verdicts[k].tags.reset();
        keepLocked(k);
    }
    m_found.notify_all();
}

// Makes key the newest and trims the rest; m_lock must be held. With 10 verdicts the loop begins
// at index 1, leaving the tags of the last 8. One call moves at most one entry out of those 8, so
// the first one without tags ends the loop: older ones were stripped before.
void SongChecker::keepLocked(const QByteArray &key)
{
    m_order.removeOne(key);
    m_order.append(key);
    while (m_order.size() > KeptVerdicts)
        m_verdicts.remove(m_order.takeFirst());
    for (qsizetype i = m_order.size() - 1 - KeptTags; i >= 0; --i) {
        auto v = m_verdicts.find(m_order.at(i));
        if (v == m_verdicts.end() || !v->tags)
            break;
        v->tags.reset();
    }
}

void SongChecker::run()
{
    std::unique_lock locked(m_lock);
    for (;;) {
        m_wake.wait(locked, [this] { return m_quit || !m_jobs.empty(); });
        if (m_quit)
            return;
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        // Released while working, as work() takes the lock itself and a request to the worker can
        // last; callers can look up and queue meanwhile.
        locked.unlock();
        work(job);
        locked.lock();
        m_underway.clear();
    }
}

void SongChecker::work(const Job &job)
{
    QString reason;
    SongFile opened;
    int fd = job.fd;
    if (fd < 0) {
        opened = SongFile::open(job.path, &reason);
        fd = opened.fd();
    }
    const FileKey file = fd >= 0 ? fileKey(fd, job.path) : FileKey{};
    const QByteArray key = keyOf(file);
    SongVerdict known;
    if (file.isValid()) {
        std::lock_guard locked(m_lock);
        // Read again at this point because an earlier job may have settled the same song; then
        // only the descriptor is left to close.
        known = m_verdicts.value(key);
        m_underway = key;
    }
    auto settle = [&](const SongVerdict &verdict) {
        {
            std::lock_guard locked(m_lock);
            m_verdicts[key] = verdict;
            keepLocked(key);
        }
        m_found.notify_all();
    };
    if (file.isValid() && !known.known() && !m_worker.isGone()) {
        SongVerdict verdict = known;
        if (!verdict.tags) {
            const SongWorker::Reply reply = m_worker.ask(SongRequest::Tags, fd, TagsBound);
            if (reply.result == SongWorker::Result::Failed) {
                verdict.unreadable = true;
            } else if (reply.result == SongWorker::Result::Done) {
                verdict.tags = decodeTags(reply.body);
                verdict.unreadable = !verdict.tags; // what a worker says in nonsense is the song's doing
            }
            // Tags are published before the check begins, which lets a caller waiting for them
            // alone return early. A worker that is gone says nothing of the song, so no verdict is
            // kept then.
            if (reply.result != SongWorker::Result::Gone)
                settle(verdict);
        }
        if (!verdict.unreadable && !verdict.checked && !m_worker.isGone()) {
            const SongWorker::Reply reply = m_worker.ask(SongRequest::Check, fd, CheckBound);
            // Running over the read budget is an answer from a worker that lived, yet it bars the
            // song just as a failed request does. A song GStreamer merely refuses is not marked
            // unreadable.
            if (reply.result == SongWorker::Result::Failed
                || (reply.result == SongWorker::Result::Done && reply.outcome == SongOutcome::OverBudget))
                verdict.unreadable = true;
            verdict.checked = reply.result == SongWorker::Result::Done;
            if (reply.result != SongWorker::Result::Gone)
                settle(verdict);
        }
        if (verdict.unreadable)
            qCWarning(lcLoudness).noquote() << QString::fromLocal8Bit(job.path)
                                            << "- crashed the song worker or ran over its bounds: not played";
    }
    // Only a descriptor that came with the job is closed by hand; one opened here belongs to
    // opened.
    if (job.fd >= 0)
        ::close(job.fd);
    m_found.notify_all(); // a worker gone meanwhile
}
