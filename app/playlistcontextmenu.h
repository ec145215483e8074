// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playlistsort.h"

#include <QMenu>

class QAction;

// The list's context menu: Jump to Song…, Sort by (Title, Artist, Album,
// Track Number, File Name, Path), Reverse Order, Shuffle List, Remove
// Duplicates, Remove Missing Files, then Undo and Redo naming their step.
// It only shows and triggers: the window wires each action.
class PlaylistContextMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PlaylistContextMenu(QWidget *parent = nullptr);

    QAction *jumpAction() const { return m_jump; }
    QAction *sortAction(SortField field) const;
    QAction *reverseAction() const { return m_reverse; }
    QAction *shuffleAction() const { return m_shuffle; }
    QAction *removeDuplicatesAction() const { return m_removeDuplicates; }
    QAction *removeMissingAction() const { return m_removeMissing; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QMenu *sortMenu() const { return m_sortMenu; }

    // Puts action into the menu after "Jump to Song…" (and after what was
    // put there before), ahead of "Sort by".
    void insertAfterJump(QAction *action);
    // Undo and Redo as the history stands: their texts name the step.
    void showHistory(const QString &undoText, bool canUndo, const QString &redoText, bool canRedo);

signals:
    void sortChosen(SortField field);

private:
    QAction *addNamed(QMenu *menu, const char *name, const QString &text, const QKeySequence &keys = {});

    QAction *m_jump;
    QMenu *m_sortMenu;
    QAction *m_sortBy[6];
    QAction *m_reverse;
    QAction *m_shuffle;
    QAction *m_removeDuplicates;
    QAction *m_removeMissing;
    QAction *m_undo;
    QAction *m_redo;
};
