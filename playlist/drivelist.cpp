// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/drivelist.h"

#include <QDir>
#include <QStorageInfo>

// Lists each mounted volume once, with its root path as the item's data, and reports only real
// changes by the user. m_last holds the row last set or picked, so picking it again emits nothing,
// and setDrive() moves it without a signal.
DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    const QString currentRoot = QStorageInfo(QDir::currentPath()).rootPath();
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || roots.contains(volume.rootPath()))
            continue;
        roots << volume.rootPath();
        const QString name = volume.displayName();
        addItem(name == volume.rootPath() ? name : QStringLiteral("%1  [%2]").arg(volume.rootPath(), name),
                volume.rootPath());
    }
    // The current volume may be missing above, so it is added before setDrive() looks for it.
    if (findData(currentRoot) < 0)
        insertItem(0, currentRoot, currentRoot);
    setDrive(currentRoot);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == m_last)
            return;
        m_last = index;
        emit changed();
    });
}

QString DriveList::drive() const
{
    return currentData().toString();
}

void DriveList::setDrive(const QString &rootPath)
{
    const int index = findData(rootPath);
    // An unknown root leaves the choice as it was.
    if (index >= 0) {
        setCurrentIndex(index);
        m_last = index;
    }
}
