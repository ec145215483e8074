#pragma once

#include <QListWidget>

// A folder list: the current folder with its parents above it and its
// sub-folders below. Opening an entry (double-click or Enter) makes it the
// current folder; merely highlighting one changes nothing.
class FolderList : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // Makes path current and raises changed(); false when it is no folder.
    bool setPath(const QString &path);

signals:
    void changed();

private:
    QString m_path;
};
