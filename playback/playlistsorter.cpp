// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playlistsorter.h"

#include "playback/sorttagreader.h"
#include "playback/tagcache.h"
#include "playlist/playlistarranger.h"

// Sorts the playlist at once when the field needs no tags. Otherwise the field waits in m_pending
// while the reader fetches the tags, and the sort runs when done arrives. A read with nothing
// pending only fills the cache.
PlaylistSorter::PlaylistSorter(PlaylistArranger &arranger, QObject *parent) : QObject(parent), m_arranger(arranger) {}

SortTagReader &PlaylistSorter::reader()
{
    if (!m_reader) {
        m_cache = std::make_shared<TagCache>(m_cacheFile);
        m_reader = std::make_unique<SortTagReader>(m_cache);
        connect(m_reader.get(), &SortTagReader::progress, this, [this](int read, int total) {
            // A read begun by loadCache() has no sort pending and reports nothing; one file read
            // of three shows 33%.
            if (m_pending && total > 0)
                emit activity(tr("Tags %1%").arg(read * 100 / total));
        });
        connect(m_reader.get(), &SortTagReader::done, this, &PlaylistSorter::onTagsRead);
    }
    return *m_reader;
}

PlaylistSorter::~PlaylistSorter() = default;

void PlaylistSorter::sort(SortField field)
{
    if (!sortsByTags(field)) {
        // Drops a tag sort still waiting, so that its done signal cannot reorder the list
        // afterwards.
        m_pending.reset();
        emit activity(QString());
        m_arranger.sort(field, {});
        emit sorted();
        return;
    }
    m_pending = field;
    emit activity(tr("Tags %1%").arg(0));
    reader().read(m_arranger.paths());
}

void PlaylistSorter::loadCache()
{
    if (!m_pending)
        reader().read({});
}

void PlaylistSorter::onTagsRead()
{
    if (!m_pending)
        return;
    const SortField field = *m_pending;
    m_pending.reset();
    emit activity(QString());
    m_arranger.sort(field, [this](const QByteArray &path) { return m_reader->tagsOf(path); });
    emit sorted();
}

std::optional<SortTags> PlaylistSorter::knownTags(const QByteArray &path) const
{
    // The cache exists only once reader() has run.
    return m_cache ? m_cache->lastKnown(path) : std::nullopt;
}
