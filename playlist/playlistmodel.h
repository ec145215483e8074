#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The lines the list shows. Holds only its text: entries find their path by
// position in the path table.
class PlaylistModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit PlaylistModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void append(const QStringList &lines);
    void clear();
    QString line(int row) const { return m_lines.value(row); }

private:
    QStringList m_lines;
};
