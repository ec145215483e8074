// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

// What a song's tags say that a sort orders by.
struct SortTags
{
    QString title;
    QString artist;
    QString album;
    int disc = 0;  // 0: none
    int track = 0; // 0: none
};

enum class SortField { Title, Artist, Album, TrackNumber, FileName, Path };

// The rows of paths in their new order, stable: entries the field finds
// equal keep their order. Text is compared as people of locale read it
// (numbers by value, case aside; English for the C locale); an entry with no such tag goes after
// those with one, and a title unknown is the file name. Track Number
// orders by album, then disc, then track.
std::vector<int> sortedOrder(SortField field, const std::vector<QByteArray> &paths,
                             const std::function<SortTags(const QByteArray &path)> &tags,
                             const QLocale &locale = QLocale());

// Whether the field orders by tags, which must be read first.
bool sortsByTags(SortField field);
