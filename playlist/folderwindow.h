// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QWidget>

class DriveList;
class FolderList;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The folder window: pick a drive and a folder, and Ok asks for every song
// file directly in that folder to be added, then closes. The folder is the
// folder list's current folder at its last change, not one merely
// highlighted; with no change, none.
class FolderWindow : public QWidget
{
    Q_OBJECT
public:
    FolderWindow();

signals:
    // Ok: add the songs of folder (empty when none was chosen).
    void folderChosen(const QByteArray &folder);
    void message(const QString &text);

private:
    void onDriveChanged();
    void onFolderChanged();
    void onOk();

    QFrame *m_frame;
    QLineEdit *m_pathField; // hidden: holds the chosen folder's text
    QGroupBox *m_folderFrame;
    FolderList *m_folderList;
    QGroupBox *m_driveFrame;
    DriveList *m_driveList;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
