// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/sorttagreader.h"

#include "playback/songchecker.h"
#include "playback/songfile.h"
#include "playback/songworker.h"
#include "playback/tagcache.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

namespace {

// Filled by position, disc before track: both are numbers, so swapping them would compile
// unnoticed.
SortTags sortTags(const SongTags &tags)
{
    return SortTags{tags.title, tags.artist, tags.album, tags.discNumber, tags.trackNumber};
}

// How often the window hears how far the read has come.
constexpr int ProgressEvery = 64;

} // namespace

// Owned jointly by the reader and its thread, so whichever ends last frees it. This lets the
// detached thread outlive the reader without touching freed memory.
struct SortTagReader::Shared
{
    std::shared_ptr<TagCache> cache;
    SongWorker worker{SongWorker::Priority::Lowest};
    QPointer<SortTagReader> reader; // made on the main thread; read there alone
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;
    // With lock:
    std::vector<QByteArray> paths; // the read asked for
    quint64 serial = 0;            // counts reads asked for
    QHash<QByteArray, SortTags> found;
    bool quit = false;
    bool running = true;
};

SortTagReader::SortTagReader(std::shared_ptr<TagCache> cache, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->cache = std::move(cache);
    m_shared->reader = this;
    std::thread([shared = m_shared] { run(shared); }).detach();
}

// quit is set before the cancel, so the thread stops after the cancelled song instead of going on
// to the next. The lock is released while waiting, which the thread needs to clear running.
SortTagReader::~SortTagReader()
{
    std::unique_lock locked(m_shared->lock);
    m_shared->quit = true;
    m_shared->wake.notify_all();
    locked.unlock();
    m_shared->worker.cancel();
    locked.lock();
    // A stat on a drive that does not answer never returns: the thread,
    // which holds all it uses, is let go then.
    m_shared->ended.wait_for(locked, std::chrono::milliseconds(EndWaitMs), [&] { return !m_shared->running; });
}

// Replaces a read that is still going: the new serial makes run() leave the old list after its
// current song, and told() drop messages of the old read that are still queued.
void SortTagReader::read(const std::vector<QByteArray> &paths)
{
    {
        std::lock_guard locked(m_shared->lock);
        m_shared->paths = paths;
        ++m_shared->serial;
    }
    m_reading = true;
    m_shared->wake.notify_all();
}

// Gives default tags for a path that is not known. Until a read finishes, the answers come from
// the last finished one.
SortTags SortTagReader::tagsOf(const QByteArray &path) const
{
    std::lock_guard locked(m_shared->lock);
    return m_shared->found.value(path);
}

void SortTagReader::tell(const std::shared_ptr<Shared> &shared, quint64 serial, int read, int total, bool finished)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Posted to the application object, not to the reader, which may be gone by then; the pointer
    // is looked at only when the call runs on the application's thread.
    QMetaObject::invokeMethod(app, [shared, serial, read, total, finished] {
        if (SortTagReader *reader = shared->reader.data())
            reader->told(serial, read, total, finished);
    }, Qt::QueuedConnection);
}

void SortTagReader::told(quint64 serial, int read, int total, bool finished)
{
    {
        std::lock_guard locked(m_shared->lock);
        if (serial != m_shared->serial)
            return; // a later read replaced it
    }
    emit progress(read, total);
    if (finished) {
        // Cleared before done() is emitted, so a slot that calls read() right there keeps
        // m_reading true.
        m_reading = false;
        emit done();
    }
}

// Failures return default tags and are not cached, so the next read tries the song again.
SortTags SortTagReader::readOne(Shared &shared, const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // A cached song costs one stat and is not opened. The time is in nanoseconds: 5 s and 7 ns
    // give 5000000007.
    const FileKey named{path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (const std::optional<SortTags> known = shared.cache->find(named))
        return *known;
    QString reason;
    const SongFile file = SongFile::open(path, &reason);
    if (!file.isOpen())
        return {};
    // Made from the open file, since the path may name another file than at the stat above; the
    // tags are stored under what was really read.
    const FileKey key = fileKey(file.fd(), path);
    const SongWorker::Reply reply = shared.worker.ask(SongRequest::Tags, file.fd(), SongChecker::TagsBound);
    if (reply.result != SongWorker::Result::Done)
        return {};
    const std::optional<SongTags> tags = decodeTags(reply.body);
    if (!tags)
        return {};
    const SortTags found = sortTags(*tags);
    if (key.isValid())
        shared.cache->insert(key, found);
    return found;
}

void SortTagReader::run(const std::shared_ptr<Shared> &shared)
{
    // Behind everything else on the machine.
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    quint64 done = 0;
    for (;;) {
        std::vector<QByteArray> paths;
        quint64 serial = 0;
        {
            std::unique_lock locked(shared->lock);
            // serial starts at 0 like done, so the thread sleeps until the first read(). Two reads
            // asked for before it wakes become one, for the newer list.
            shared->wake.wait(locked, [&] { return shared->quit || shared->serial != done; });
            if (shared->quit)
                break;
            paths = shared->paths;
            serial = done = shared->serial;
        }
        shared->cache->load();
        QHash<QByteArray, SortTags> found;
        found.reserve(qsizetype(paths.size()));
        bool replaced = false;
        for (size_t i = 0; i < paths.size() && !replaced; ++i) {
            // A path listed twice is read once but still counts towards the progress. With 150
            // paths, progress is told at 64, 128 and, with the end, 150.
            if (!found.contains(paths[i]))
                found.insert(paths[i], readOne(*shared, paths[i]));
            if ((i + 1) % ProgressEvery == 0)
                tell(shared, serial, int(i + 1), int(paths.size()), false);
            std::lock_guard locked(shared->lock);
            replaced = shared->quit || shared->serial != serial;
        }
        // Drops the partial results; the wait above then returns at once, for the newer read or to
        // quit.
        if (replaced)
            continue;
        {
            std::lock_guard locked(shared->lock);
            // Swapped in whole before the end is told, so a slot on done() already finds the new
            // tags.
            shared->found = std::move(found);
        }
        tell(shared, serial, int(paths.size()), int(paths.size()), true);
    }
    std::lock_guard locked(shared->lock);
    shared->running = false;
    shared->ended.notify_all();
}
