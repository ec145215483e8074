// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/songsearch.h"

#include <algorithm>
#include <numeric>

namespace {

bool startsWord(QStringView text, qsizetype at)
{
    return at == 0 || !text.at(at - 1).isLetterOrNumber();
}

// -1: the word is not in text; 1: it starts a word there; 0: only inside one.
int wordMatch(QStringView text, QStringView word)
{
    qsizetype at = text.indexOf(word);
    if (at < 0)
        return -1;
    while (at >= 0) {
        if (startsWord(text, at))
            return 1;
        at = text.indexOf(word, at + 1);
    }
    return 0;
}

// Each old word is the start of the new word at its place, and the new query
// has no fewer: its matches are among the old ones.
bool narrows(const QStringList &old, const QStringList &fresh)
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
        m_folded.push_back(fold(entry.join(QLatin1Char('\n'))));
    m_lastWords.clear();
    m_lastRows.clear();
}

std::vector<int> SongSearch::find(const QString &query)
{
    const QStringList wanted = words(query);
    std::vector<int> candidates;
    if (narrows(m_lastWords, wanted)) {
        candidates = m_lastRows;
    } else {
        candidates.resize(m_folded.size());
        std::iota(candidates.begin(), candidates.end(), 0);
    }
    std::vector<int> rows;
    if (wanted.isEmpty()) {
        rows = std::move(candidates);
        std::sort(rows.begin(), rows.end());
    } else {
        std::vector<std::pair<int, int>> ranked; // (words starting a word, row)
        ranked.reserve(candidates.size());
        for (int row : candidates) {
            const QStringView text = m_folded[size_t(row)];
            int starts = 0;
            bool all = true;
            for (const QString &word : wanted) {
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
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        rows.reserve(ranked.size());
        for (const auto &[starts, row] : ranked)
            rows.push_back(row);
    }
    m_lastWords = wanted;
    m_lastRows = rows;
    return rows;
}
