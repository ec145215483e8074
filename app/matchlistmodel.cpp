// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/matchlistmodel.h"

// Serves lines of a vector owned elsewhere as a flat list: show() swaps the vector's address and
// the row numbers inside one model reset, and data() looks up each line on demand, so that vector
// must outlive its use here.
MatchListModel::MatchListModel(QObject *parent) : QAbstractListModel(parent) {}

int MatchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MatchListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !m_lines || !index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const size_t row = size_t(m_rows[size_t(index.row())]);
    return row < m_lines->size() ? (*m_lines)[row] : QString();
}

void MatchListModel::show(const std::vector<QString> *lines, std::vector<int> rows)
{
    beginResetModel();
    m_lines = lines;
    m_rows = std::move(rows);
    endResetModel();
}
