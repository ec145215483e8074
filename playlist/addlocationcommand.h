// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/locationwindow.h"

#include <QObject>
#include <QPointer>

class PlaylistEditor;
class QAction;
class QWidget;

// Add Location: its action (Ctrl+L, in the window it is made for) opens the
// location window; a URL it takes is added and played as Open adds and
// plays a song, and one it refuses is told in the window, which stays open.
// The action can be put in any menu as well.
class AddLocationCommand : public QObject
{
    Q_OBJECT
public:
    // The shortcut works anywhere in window, which owns the location window.
    AddLocationCommand(PlaylistEditor &editor, QWidget *window);

    QAction *action() const { return m_action; }
    // Made by the first opening.
    LocationWindow *locationWindow() const { return m_locationWindow; }
    // Shows the location window, empty, or brings the open one to the front.
    void open();

private:
    void onChosen(const QString &text);

    PlaylistEditor &m_editor;
    QWidget *m_window;
    QAction *m_action;
    QPointer<LocationWindow> m_locationWindow;
};
