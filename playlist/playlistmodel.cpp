// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlistmodel.h"

#include "playlist/songtitle.h"

PlaylistModel::PlaylistModel(QObject *parent) : QAbstractListModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    // A list's rows have no children, so a valid parent has to answer 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    return line(index.row());
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QString PlaylistModel::line(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    const Row &r = m_rows[size_t(row)];
    // The stored number counts from 1 and listLine() adds 1 to a position, hence the step back.
    return listLine(r.number - 1, r.path);
}

QString PlaylistModel::listLine(int position, const QByteArray &path)
{
    return QString::number(position + 1) + QLatin1String(":   ") + displayText(songTitle(path));
}

void PlaylistModel::append(const std::vector<QByteArray> &paths)
{
    // With no paths the last row would lie before the first, a range beginInsertRows() does not
    // accept.
    if (paths.empty())
        return;
    const int first = int(m_rows.size());
    // The last row is inclusive: two paths added to three rows are announced as 3 to 4.
    beginInsertRows(QModelIndex(), first, first + int(paths.size()) - 1);
    m_rows.reserve(m_rows.size() + paths.size());
    // Numbers start at 1 in each call, whatever rows are there already, so a row's number can
    // differ from its place in the list.
    for (size_t i = 0; i < paths.size(); ++i)
        m_rows.push_back({int(i) + 1, paths[i]});
    endInsertRows();
}

void PlaylistModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
