// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The matches Jump to Song shows: rows of the list, shown by their lines.
// A new set of matches costs one reset, not a copy of every line.
class MatchListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MatchListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // lines[row] for each row of rows, in that order.
    void show(const std::vector<QString> *lines, std::vector<int> rows);
    const std::vector<int> &rows() const { return m_rows; }

private:
    const std::vector<QString> *m_lines = nullptr;
    std::vector<int> m_rows;
};
