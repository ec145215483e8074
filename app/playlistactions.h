// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/jumptosongwindow.h"
#include "playback/mediapanel.h"

#include <QObject>
#include <QPointer>

class Player;
class PlaylistContextMenu;
class QAction;
class QListView;
class QWidget;

// What the list offers beyond the menu bar: its context menu (right click,
// the Menu key, Shift+F10), Jump to Song (Ctrl+J), moving the selected
// entry (Ctrl+Shift+Up, Down, Home, End, and dragging it), the sorts and
// clean-ups, and Undo (Alt+Backspace) and Redo (Shift+Alt+Backspace). It
// wires them to the player's logic; what a sort is doing shows in the
// media panel's state.
class PlaylistActions : public QObject
{
    Q_OBJECT
public:
    PlaylistActions(Player &player, QListView *list, MediaPanel *panel, QWidget *window);
    ~PlaylistActions() override;

    PlaylistContextMenu *contextMenu() const { return m_menu; }
    // Made at its first opening.
    JumpToSongWindow *jumpWindow() const { return m_jump; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    QAction *moveToTopAction() const { return m_moveToTop; }
    QAction *moveToEndAction() const { return m_moveToEnd; }

    void openJumpWindow();
    // The context menu at pos of the list's viewport; at the selected entry when pos is null.
    void popUpMenu(const QPoint &pos);

signals:
    void message(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *listKey(const char *name, const QString &text, const QKeySequence &keys);
    void connectMenu();
    void showHistory();
    void giveJumpEntries();
    // A drag of the list's own entry: where it would go; -1 for none.
    int dropPlace(const QPoint &pos) const;

    Player &m_player;
    QPointer<QListView> m_list;
    QObject *m_viewport = nullptr; // the list's, for its drops
    QPointer<MediaPanel> m_panel;
    QWidget *m_window;
    PlaylistContextMenu *m_menu;
    QPointer<JumpToSongWindow> m_jump;
    QAction *m_moveUp;
    QAction *m_moveDown;
    QAction *m_moveToTop;
    QAction *m_moveToEnd;
    QAction *m_menuKey;
    bool m_jumpEntriesStale = true; // the list or its tags changed since Jump to Song was given them
};
