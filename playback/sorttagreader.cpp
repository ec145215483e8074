// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/sorttagreader.h"

#include "playback/songchecker.h"
#include "playback/songfile.h"
#include "playback/songworker.h"
#include "playback/tagcache.h"

#include <QMetaObject>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

namespace {

SortTags sortTags(const SongTags &tags)
{
    return SortTags{tags.title, tags.artist, tags.album, tags.discNumber, tags.trackNumber};
}

// How often the window hears how far the read has come.
constexpr int ProgressEvery = 64;

} // namespace

SortTagReader::SortTagReader(std::shared_ptr<TagCache> cache, QObject *parent)
    : QObject(parent), m_cache(std::move(cache)), m_worker(std::make_unique<SongWorker>(SongWorker::Priority::Lowest)),
      m_thread([this] { run(); })
{
}

SortTagReader::~SortTagReader()
{
    {
        std::lock_guard locked(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker->cancel();
    m_thread.join();
}

void SortTagReader::read(const std::vector<QByteArray> &paths)
{
    {
        std::lock_guard locked(m_lock);
        m_paths = paths;
        ++m_serial;
    }
    m_reading = true;
    m_wake.notify_all();
}

bool SortTagReader::isReading() const
{
    return m_reading;
}

SortTags SortTagReader::tagsOf(const QByteArray &path) const
{
    std::lock_guard locked(m_lock);
    return m_found.value(path);
}

void SortTagReader::tell(quint64 serial, int read, int total, bool finished)
{
    // Dropped with this object if it goes first; the thread is joined before.
    SortTagReader *self = this;
    QMetaObject::invokeMethod(this, [self, serial, read, total, finished] {
        {
            std::lock_guard locked(self->m_lock);
            if (serial != self->m_serial)
                return; // a later read replaced it
        }
        emit self->progress(read, total);
        if (finished) {
            self->m_reading = false;
            emit self->done();
        }
    }, Qt::QueuedConnection);
}

SortTags SortTagReader::readOne(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const FileKey named{path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (const std::optional<SortTags> known = m_cache->find(named))
        return *known;
    QString reason;
    const SongFile file = SongFile::open(path, &reason);
    if (!file.isOpen())
        return {};
    const FileKey key = fileKey(file.fd(), path);
    const SongWorker::Reply reply = m_worker->ask(SongRequest::Tags, file.fd(), SongChecker::TagsBound);
    if (reply.result != SongWorker::Result::Done)
        return {};
    const std::optional<SongTags> tags = decodeTags(reply.body);
    if (!tags)
        return {};
    const SortTags found = sortTags(*tags);
    if (key.isValid())
        m_cache->insert(key, found);
    return found;
}

void SortTagReader::run()
{
    // Behind everything else on the machine.
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    quint64 done = 0;
    for (;;) {
        std::vector<QByteArray> paths;
        quint64 serial = 0;
        {
            std::unique_lock locked(m_lock);
            m_wake.wait(locked, [&] { return m_quit || m_serial != done; });
            if (m_quit)
                return;
            paths = m_paths;
            serial = done = m_serial;
        }
        m_cache->load();
        QHash<QByteArray, SortTags> found;
        found.reserve(qsizetype(paths.size()));
        bool replaced = false;
        for (size_t i = 0; i < paths.size() && !replaced; ++i) {
            if (!found.contains(paths[i]))
                found.insert(paths[i], readOne(paths[i]));
            if ((i + 1) % ProgressEvery == 0)
                tell(serial, int(i + 1), int(paths.size()), false);
            std::lock_guard locked(m_lock);
            replaced = m_quit || m_serial != serial;
        }
        if (replaced)
            continue;
        {
            std::lock_guard locked(m_lock);
            m_found = std::move(found);
        }
        tell(serial, int(paths.size()), int(paths.size()), true);
    }
}
