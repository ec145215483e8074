// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QByteArray>

#include <vector>

// The lines the list shows: entry k of a load is "k:   " and the song title of
// its path. Each row keeps its own copy of the path it was loaded with (shared,
// not copied), so rows appended by an earlier load keep their text; other
// code finds an entry's path by its position in the path table.
class PlaylistModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit PlaylistModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Rows can be dragged: to a new place in the list.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Appends one row per path, numbered from 1.
    void append(const std::vector<QByteArray> &paths);
    void clear();
    QString line(int row) const;

    // The line for the entry at position: "<position + 1>:   <title>".
    static QString listLine(int position, const QByteArray &path);

private:
    struct Row
    {
        int number;
        QByteArray path;
    };
    std::vector<Row> m_rows;
};
