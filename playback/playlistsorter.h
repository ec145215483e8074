// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlistsort.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PlaylistArranger;
class SortTagReader;
class TagCache;

// Sort by a field: at once for a name or a path; by tags once the tag
// reader has read those not known yet, with how far it has come told in
// activity() (empty when done). A second sort asked for meanwhile is the
// one that is done.
class PlaylistSorter : public QObject
{
    Q_OBJECT
public:
    explicit PlaylistSorter(PlaylistArranger &arranger, QObject *parent = nullptr);
    ~PlaylistSorter() override;

    // Where the tags are kept (none: for this run only); before the first
    // sort by tags, which starts the reader.
    void setCacheFile(const QString &file) { m_cacheFile = file; }

    void sort(SortField field);
    // Reads the tags kept from before, off the main thread, so that what
    // they say is known for showing (Jump to Song) before any sort.
    void loadCache();
    bool isReading() const { return m_pending.has_value(); }
    // Tags as last read or kept, for showing; none when none are known.
    std::optional<SortTags> knownTags(const QByteArray &path) const;

signals:
    // What the sort is doing, in a few words; empty when nothing.
    void activity(const QString &text);
    // A sort was written (or refused and told).
    void sorted();

private:
    void onTagsRead();
    SortTagReader &reader();

    PlaylistArranger &m_arranger;
    QString m_cacheFile;
    std::shared_ptr<TagCache> m_cache;
    std::unique_ptr<SortTagReader> m_reader;
    std::optional<SortField> m_pending;
};
