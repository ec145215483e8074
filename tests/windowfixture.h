// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainwindow.h"
#include "app/player.h"
#include "fakemediacomponent.h"
#include "fakerandom.h"

#include <QTemporaryDir>

#include <memory>

// A player and its main window on a folder of their own, with a fake media
// component and a fake generator, for the tests that need the whole window.
class WindowFixture
{
public:
    // Writes songsIni as songs.ini unless create is false, then builds the window.
    void make(const QByteArray &songsIni = QByteArray(), bool create = true);
    void reset();

    Player *player() const { return m_player.get(); }
    MainWindow *window() const { return m_window.get(); }
    // The window's folder, made on first use.
    QString folder() const;
    QString playlistPath() const;
    QStringList listLines() const;

    FakeMediaComponent *media = nullptr;
    FakeRandom *random = nullptr;

private:
    mutable std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<MainWindow> m_window; // goes before the player it shows
};

// The child of parent with that object name; stops the test run when there
// is none, since then the test itself is wrong.
template <typename T>
T *child(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child named %s", name);
    return found;
}
