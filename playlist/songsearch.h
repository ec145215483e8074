// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Finding entries of the list by words. Every word of a query must occur,
// in any order, in the entry's text (its list line, path and what its tags
// say); case and accents do not count. Entries where every word starts a
// word of the text come first, then by how many do; within a rank the
// list's order stands. The texts are folded once, when they are set, so
// that a query over 10001 entries keeps up with typing.
class SongSearch
{
public:
    // One entry's texts, in any order.
    void setEntries(const std::vector<QStringList> &texts);
    int entryCount() const { return int(m_folded.size()); }

    // The rows that match query, best first; every row for an empty query.
    std::vector<int> find(const QString &query);

    // Lower case, with accents and other marks taken off: "Björk" is "bjork".
    static QString fold(const QString &text);
    // The folded words of a query.
    static QStringList words(const QString &query);

private:
    std::vector<int> search(const QList<QByteArray> &words, const std::vector<int> &candidates) const;

    std::vector<QByteArray> m_folded; // as UTF-8: searched with memmem
    // The last query's words and matches: a query that only adds to it is
    // looked for among them.
    QList<QByteArray> m_lastWords;
    std::vector<int> m_lastRows;
    // Queries met before (erased back to, typed again), by their words.
    QHash<QByteArray, std::vector<int>> m_seen;
};
