// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QListWidget>

// A folder list: the current folder with its parents above it and its
// sub-folders below. Opening an entry (double-click or Enter) makes it the
// current folder; merely highlighting one changes nothing. Folders are kept
// as the file system's own bytes, so any name can be opened and added.
class FolderList : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // The current folder as text, and as the file system's bytes.
    QString path() const;
    QByteArray rawPath() const { return m_path; }
    // Makes path current and raises changed(); false when it is no folder.
    bool setPath(const QByteArray &path);
    bool setPath(const QString &path);

    // Type-ahead by the folders' names, not the indent that draws the tree.
    void keyboardSearch(const QString &search) override;

signals:
    void changed();

private:
    QByteArray m_path;
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
