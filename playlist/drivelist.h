// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// The mounted volumes, the one holding the current directory chosen first.
// changed() is raised when the user picks another volume.
class DriveList : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    QString drive() const; // root path of the chosen volume
    void setDrive(const QString &rootPath);

signals:
    void changed();

private:
    int m_last = -1;
};
