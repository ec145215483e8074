// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistsort.h"

#include "playlist/songtitle.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// What one entry is compared by, worked out once before sorting so that no comparison reads tags
// or collates text again.
struct Key
{
    std::optional<QCollatorSortKey> text; // none: the tag is not there
    int disc = 0;
    int track = 0;
};

QString keyText(SortField field, const QByteArray &path, const SortTags &tags)
{
    switch (field) {
    case SortField::Title:
        return tags.title.isEmpty() ? displayText(songTitle(path)) : tags.title;
    case SortField::Artist:
        return tags.artist;
    case SortField::Album:
    case SortField::TrackNumber:
        return tags.album;
    case SortField::FileName:
        return displayText(songTitle(path));
    case SortField::Path:
        return displayText(path);
    }
    return QString();
}

// Entries with text come before those without, then the text decides, then disc and track. Within
// one album, disc 1 track 12 comes before disc 2 track 1. For fields other than TrackNumber both
// numbers stay 0 and decide nothing.
bool before(const Key &a, const Key &b)
{
    if (a.text.has_value() != b.text.has_value())
        return a.text.has_value();
    if (a.text) {
        if (const int c = a.text->compare(*b.text); c != 0)
            return c < 0;
    }
    if (a.disc != b.disc)
        return a.disc < b.disc;
    return a.track < b.track;
}

} // namespace

bool sortsByTags(SortField field)
{
    return field == SortField::Title || field == SortField::Artist || field == SortField::Album
           || field == SortField::TrackNumber;
}

std::vector<int> sortedOrder(SortField field, const std::vector<QByteArray> &paths,
                             const std::function<SortTags(const QByteArray &path)> &tags, const QLocale &locale)
{
    // The C locale compares bytes, numbers included: people read as in English.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    // Digits compare by value, so "Song 2" comes before "Song 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Key> keys(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        // Tags are asked for once per entry, and only for fields that use them; with an empty
        // function each entry counts as untagged.
        const SortTags known = sortsByTags(field) && tags ? tags(paths[i]) : SortTags{};
        const QString text = keyText(field, paths[i], known);
        if (!text.isEmpty())
            keys[i].text = collator.sortKey(text);
        if (field == SortField::TrackNumber) {
            keys[i].disc = known.disc;
            keys[i].track = known.track;
        }
    }
    std::vector<int> order(paths.size());
    // The result lists old positions in their new order: file names b, a, c give 1, 0, 2.
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves entries with equal keys, such as those without an artist, in
    // the order they had.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(keys[size_t(a)], keys[size_t(b)]); });
    return order;
}
