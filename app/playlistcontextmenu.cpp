// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playlistcontextmenu.h"

#include <QAction>

namespace {

// Builds the menu once, with a named action per entry, and leaves the work to whoever connects to
// those actions. The sort entries are the exception: they are joined here into the one signal
// sortChosen, which carries the field. This table sets their order, and sortAction searches it to
// get from a field back to its action. Undo and Redo start disabled and change only through
// showHistory.
constexpr SortField SortFields[6] = {SortField::Title,       SortField::Artist,   SortField::Album,
                                     SortField::TrackNumber, SortField::FileName, SortField::Path};

} // namespace

PlaylistContextMenu::PlaylistContextMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("playlistContextMenu"));
    setAccessibleName(tr("Playlist menu"));
    m_jump = addNamed(this, "jumpAction", tr("Jump to Song…"), QKeySequence(Qt::CTRL | Qt::Key_J));
    m_sortMenu = addMenu(tr("Sort by"));
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setAccessibleName(tr("Sort by"));
    // Names, object names and SortFields are matched by index, so a new field needs its place in
    // all of them and in m_sortBy: index 3 is Track Number, sortByTrackNumberAction and
    // SortField::TrackNumber.
    const QString sortNames[6] = {tr("Title"), tr("Artist"), tr("Album"), tr("Track Number"), tr("File Name"),
                                  tr("Path")};
    const char *sortObjects[6] = {"sortByTitleAction",       "sortByArtistAction",   "sortByAlbumAction",
                                  "sortByTrackNumberAction", "sortByFileNameAction", "sortByPathAction"};
    for (int i = 0; i < 6; ++i) {
        m_sortBy[i] = addNamed(m_sortMenu, sortObjects[i], sortNames[i]);
        // Captured by value, so each action keeps its own field after the loop has ended.
        const SortField field = SortFields[i];
        connect(m_sortBy[i], &QAction::triggered, this, [this, field] { emit sortChosen(field); });
    }
    m_reverse = addNamed(this, "reverseAction", tr("Reverse Order"));
    m_shuffle = addNamed(this, "shuffleAction", tr("Shuffle List"));
    m_removeDuplicates = addNamed(this, "removeDuplicatesAction", tr("Remove Duplicates"));
    m_removeMissing = addNamed(this, "removeMissingAction", tr("Remove Missing Files"));
    addSeparator();
    m_undo = addNamed(this, "undoAction", tr("Undo"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    m_redo = addNamed(this, "redoAction", tr("Redo"), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace));
    showHistory(tr("Undo"), false, tr("Redo"), false);
}

// The menu owns the action. The object name is untranslated, so it can be looked up in any
// language; empty keys mean no shortcut.
QAction *PlaylistContextMenu::addNamed(QMenu *menu, const char *name, const QString &text, const QKeySequence &keys)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    return action;
}

// Null for a field that is not in the table.
QAction *PlaylistContextMenu::sortAction(SortField field) const
{
    for (int i = 0; i < 6; ++i)
        if (SortFields[i] == field)
            return m_sortBy[i];
    return nullptr;
}

void PlaylistContextMenu::insertAfterJump(QAction *action)
{
    // Inserting directly before the submenu's entry keeps the order of calls: A, then B gives
    // Jump, A, B, Sort by.
    insertAction(m_sortMenu->menuAction(), action);
}

void PlaylistContextMenu::showHistory(const QString &undoText, bool canUndo, const QString &redoText, bool canRedo)
{
    m_undo->setText(undoText);
    // Disabling also silences the shortcut, not just the entry.
    m_undo->setEnabled(canUndo);
    m_redo->setText(redoText);
    m_redo->setEnabled(canRedo);
}
