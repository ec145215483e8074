// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/songsearch.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// How many queries' matches are kept to be met again.
constexpr qsizetype SeenQueries = 64;

// Whether the byte before at ends a letter or a digit; any other character
// than ASCII counts as a letter (folded text has lost its marks).
bool startsWord(const QByteArray &text, qsizetype at)
{
    if (at == 0)
        return true;
    const uchar before = uchar(text.at(at - 1));
    return before < 0x80 && !std::isalnum(before);
}

// -1: the word is not in text; 1: it starts a word there; 0: only inside one.
// UTF-8 is found inside UTF-8 only at a character's start. Texts are short:
// the first byte by memchr, the rest compared, beats a search's set-up.
int wordMatch(const QByteArray &text, const QByteArray &word)
{
    const char *begin = text.constData();
    const size_t length = size_t(word.size());
    if (length == 0 || size_t(text.size()) < length)
        return -1;
    const char *last = begin + text.size() - length; // the last place it can start
    const char first = word.at(0);
    int found = -1;
    for (const char *at = begin; at <= last;) {
        at = static_cast<const char *>(std::memchr(at, first, size_t(last - at) + 1));
        if (!at)
            break;
        if (std::memcmp(at + 1, word.constData() + 1, length - 1) == 0) {
            if (startsWord(text, at - begin))
                return 1;
            found = 0;
        }
        ++at;
    }
    return found;
}

// Each old word is inside the new word at its place, and the new query has
// no fewer: its matches are among the old ones.
bool narrows(const QList<QByteArray> &old, const QList<QByteArray> &fresh)
{
    if (old.isEmpty() || fresh.size() < old.size())
        return false;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!fresh.at(i).contains(old.at(i)))
            return false;
    return true;
}

} // namespace

QString SongSearch::fold(const QString &text)
{
    // Most names are plain ASCII: nothing to take off but the case.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    return folded.toCaseFolded();
}

QStringList SongSearch::words(const QString &query)
{
    return fold(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void SongSearch::setEntries(const std::vector<QStringList> &texts)
{
    m_folded.clear();
    m_folded.reserve(texts.size());
    for (const QStringList &entry : texts)
        m_folded.push_back(fold(entry.join(QLatin1Char('\n'))).toUtf8());
    m_lastWords.clear();
    m_lastRows.clear();
    m_seen.clear();
}

std::vector<int> SongSearch::search(const QList<QByteArray> &wanted, const std::vector<int> &candidates) const
{
    std::vector<std::pair<int, int>> ranked; // (words starting a word, row)
    ranked.reserve(candidates.size());
    for (int row : candidates) {
        const QByteArray &text = m_folded[size_t(row)];
        int starts = 0;
        bool all = true;
        for (const QByteArray &word : wanted) {
            const int match = wordMatch(text, word);
            if (match < 0) {
                all = false;
                break;
            }
            starts += match;
        }
        if (all)
            ranked.emplace_back(starts, row);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<int> rows;
    rows.reserve(ranked.size());
    for (const auto &[starts, row] : ranked)
        rows.push_back(row);
    return rows;
}

std::vector<int> SongSearch::find(const QString &query)
{
    QList<QByteArray> wanted;
    for (const QString &word : words(query))
        wanted << word.toUtf8();
    const QByteArray key = wanted.join(' ');
    std::vector<int> rows;
    if (const auto seen = m_seen.constFind(key); seen != m_seen.cend()) {
        rows = *seen;
    } else if (wanted.isEmpty()) {
        rows.resize(m_folded.size());
        std::iota(rows.begin(), rows.end(), 0);
    } else if (narrows(m_lastWords, wanted)) {
        rows = search(wanted, m_lastRows);
    } else {
        std::vector<int> all(m_folded.size());
        std::iota(all.begin(), all.end(), 0);
        rows = search(wanted, all);
    }
    if (m_seen.size() >= SeenQueries)
        m_seen.clear();
    m_seen.insert(key, rows);
    m_lastWords = wanted;
    m_lastRows = rows;
    return rows;
}
