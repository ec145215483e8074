// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/playlistactions.h"

#include "app/jumptosongwindow.h"
#include "app/player.h"
#include "app/playlistcontextmenu.h"
#include "playback/mediapanel.h"
#include "playlist/playlistmodel.h"
#include "playlist/songtitle.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>

// Builds the list's context menu and key actions, then joins their triggers to the player's
// arranger, sorter, editor and missing-file check. Results come back as signals: the history
// renames Undo and Redo, progress goes to the media panel, and a load or a sort marks the Jump to
// Song texts stale. Those texts are rebuilt only when that window is next opened. Drags of the
// list's own entry are caught by an event filter on the viewport and turned into a move in the
// arranger. The key actions must exist before connectMenu, which connects them.
PlaylistActions::PlaylistActions(Player &player, QListView *list, MediaPanel *panel, QWidget *window)
    : QObject(window), m_player(player), m_list(list), m_panel(panel), m_window(window),
      m_menu(new PlaylistContextMenu(window))
{
    m_moveUp = listKey("moveUpAction", tr("Move Up"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    m_moveDown = listKey("moveDownAction", tr("Move Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    m_moveToTop = listKey("moveToTopAction", tr("Move to Top"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Home));
    m_moveToEnd = listKey("moveToEndAction", tr("Move to End"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_End));
    m_menuKey = listKey("menuKeyAction", tr("Playlist menu"), QKeySequence(Qt::SHIFT | Qt::Key_F10));
    // Jump, Undo and Redo work wherever the focus is in the window.
    for (QAction *action : {m_menu->jumpAction(), m_menu->undoAction(), m_menu->redoAction()}) {
        // A menu's action answers its shortcut only through a widget it was added to, so each is
        // also added to the window; otherwise the keys would depend on the popup.
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
    }
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, &PlaylistActions::popUpMenu);
    // The list's own entries are dragged to a new place; the model offers
    // only a copy, so nothing is taken out of it by the drag itself.
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_viewport = m_list->viewport();
    m_viewport->installEventFilter(this);
    connectMenu();
    // The history's changed signal tells only of later steps, so the present state is fetched once
    // here.
    showHistory();
}

PlaylistActions::~PlaylistActions() = default;

// The keys work only while the list or a child of it has the focus, so a text field elsewhere
// keeps Ctrl+Shift+Home for selecting. The list owns the action, which goes when the list does.
QAction *PlaylistActions::listKey(const char *name, const QString &text, const QKeySequence &keys)
{
    auto *action = new QAction(text, m_list);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_list->addAction(action);
    return action;
}

void PlaylistActions::connectMenu()
{
    PlaylistArranger &arranger = m_player.arranger();
    connect(m_moveUp, &QAction::triggered, &arranger, [&arranger] { arranger.moveSelectedBy(-1); });
    connect(m_moveDown, &QAction::triggered, &arranger, [&arranger] { arranger.moveSelectedBy(1); });
    connect(m_moveToTop, &QAction::triggered, &arranger, &PlaylistArranger::moveSelectedToTop);
    connect(m_moveToEnd, &QAction::triggered, &arranger, &PlaylistArranger::moveSelectedToEnd);
    // A null point makes popUpMenu choose the place itself, as a key press has no mouse position.
    connect(m_menuKey, &QAction::triggered, this, [this] { popUpMenu(QPoint()); });
    connect(m_menu->jumpAction(), &QAction::triggered, this, &PlaylistActions::openJumpWindow);
    connect(m_menu, &PlaylistContextMenu::sortChosen, &m_player.sorter(), &PlaylistSorter::sort);
    connect(m_menu->reverseAction(), &QAction::triggered, &arranger, &PlaylistArranger::reverse);
    connect(m_menu->shuffleAction(), &QAction::triggered, &arranger, &PlaylistArranger::shuffle);
    connect(m_menu->removeDuplicatesAction(), &QAction::triggered, &arranger, &PlaylistArranger::removeDuplicates);
    connect(m_menu->removeMissingAction(), &QAction::triggered, this, [this] { m_player.removeMissingFiles(); });
    connect(m_menu->undoAction(), &QAction::triggered, &m_player.editor(), &PlaylistEditor::undo);
    connect(m_menu->redoAction(), &QAction::triggered, &m_player.editor(), &PlaylistEditor::redo);
    connect(&m_player.session().history(), &PlaylistHistory::changed, this, &PlaylistActions::showHistory);
    // Only the flag is set here: loading or sorting several times costs one rebuild, at the next
    // opening.
    connect(&m_player.session(), &PlaylistSession::loaded, this, [this] { m_jumpEntriesStale = true; });
    connect(&m_player.sorter(), &PlaylistSorter::sorted, this, [this] { m_jumpEntriesStale = true; });
    connect(&arranger, &PlaylistArranger::message, this, &PlaylistActions::message);
    connect(&m_player.sorter(), &PlaylistSorter::activity, this, [this](const QString &text) {
        if (m_panel)
            m_panel->showActivity(text);
    });
    connect(&m_player.missingFileCheck(), &MissingFileCheck::progress, this, [this](int checked, int total) {
        // Whole percent, rounded down: 1 of 3 shows 33. Once checked reaches total the text is
        // empty, which clears the display.
        if (m_panel)
            m_panel->showActivity(checked < total ? tr("Files %1%").arg(checked * 100 / qMax(1, total)) : QString());
    });
    // Clears the display at the end of the check too, whatever progress was last reported.
    connect(&m_player.missingFileCheck(), &MissingFileCheck::checked, this, [this] {
        if (m_panel)
            m_panel->showActivity(QString());
    });
}

void PlaylistActions::showHistory()
{
    const PlaylistHistory &history = m_player.session().history();
    m_menu->showHistory(history.undoText(), history.canUndo(), history.redoText(), history.canRedo());
}

void PlaylistActions::popUpMenu(const QPoint &pos)
{
    if (!m_list)
        return;
    QPoint at = pos;
    if (at.isNull()) {
        // The middle of the current entry, or of the visible list when there is no current entry,
        // as in an empty list.
        const QModelIndex current = m_list->currentIndex();
        at = current.isValid() ? m_list->visualRect(current).center() : m_list->viewport()->rect().center();
    }
    // Positions are relative to the viewport, not to the list with its frame. popup returns at
    // once, so the choice arrives later through the actions' signals.
    m_menu->popup(m_list->viewport()->mapToGlobal(at));
}

void PlaylistActions::openJumpWindow()
{
    if (!m_jump) {
        m_jump = new JumpToSongWindow(m_window);
        // startSong is given no row, so the row is selected first. The focus then goes back to the
        // list, where the move keys work.
        connect(m_jump, &JumpToSongWindow::startChosen, this, [this](int row) {
            m_player.session().selectRow(row);
            m_player.playback().startSong(PlaybackController::Caller::Enter);
            if (m_list)
                m_list->setFocus();
        });
        // Choosing without starting only moves the selection; playback is not touched.
        connect(m_jump, &JumpToSongWindow::selectChosen, this, [this](int row) {
            m_player.session().selectRow(row);
            if (m_list)
                m_list->setFocus();
        });
    }
    // The window is reused, so the search typed last time is removed at each opening.
    m_jump->searchField()->clear();
    if (m_jumpEntriesStale)
        giveJumpEntries();
    // show alone does nothing for a window that is already open behind another; raising and
    // activating bring it forward.
    m_jump->show();
    m_jump->raise();
    m_jump->activateWindow();
    m_jump->searchField()->setFocus();
}

// Builds two vectors in step, one element per playlist row, so an index into either is the row
// that the window's signals hand back to selectRow.
void PlaylistActions::giveJumpEntries()
{
    // Its texts as the list stands now, with the tags known so far.
    m_jumpEntriesStale = false;
    PlaylistSession &session = m_player.session();
    const int n = session.entryCount();
    std::vector<QString> lines;
    std::vector<QStringList> texts;
    lines.reserve(size_t(n));
    texts.reserve(size_t(n));
    for (int row = 0; row < n; ++row) {
        const QByteArray path = session.songs().at(row);
        lines.push_back(session.model()->line(row));
        // The shown line comes first, then the path as text; known tags add title, artist and
        // album. A song thus has five texts to offer, or two while its tags are unknown.
        QStringList text{lines.back(), displayText(path)};
        if (const std::optional<SortTags> tags = m_player.sorter().knownTags(path))
            text << tags->title << tags->artist << tags->album;
        texts.push_back(text);
    }
    m_jump->setEntries(lines, texts);
}

// Gives the gap to insert at, from 0 to the entry count n, rather than a row: n means after the
// last entry, as does a drop on empty space.
int PlaylistActions::dropPlace(const QPoint &pos) const
{
    const int n = m_player.session().entryCount();
    const QModelIndex at = m_list->indexAt(pos);
    if (!at.isValid())
        return n;
    const QRect rect = m_list->visualRect(at);
    // The upper half of an entry means before it, the lower half after it. With row 3 covering y
    // 60 to 79 the centre is 69, so y 69 gives 3 and y 70 gives 4.
    return pos.y() > rect.center().y() ? at.row() + 1 : at.row();
}

bool PlaylistActions::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is compared by address alone: it also sees events while
    // the list is on its way out.
    const QEvent::Type type = event->type();
    // Enter and move are handled as well as the drop, because Qt delivers a drop only where the
    // drag was accepted before.
    if (watched != m_viewport || !(type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop))
        return QObject::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    if (drop->source() != m_list)
        return false; // files from outside: the window adds them
    // The action is fixed to copy before accepting: a move would tell the drag's source to remove
    // its entry, while the arranger alone changes the order.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The drag carries no row that is read here; the selected row stands for the dragged
        // entry, and a negative one means there is nothing to move.
        const int from = m_player.session().selectedRow();
        // Counted with the dragged entry still in place: row 2 dropped on the lower half of row 5
        // gives moveBefore(2, 6).
        const int to = dropPlace(drop->position().toPoint());
        if (from >= 0)
            m_player.arranger().moveBefore(from, to);
    }
    // True keeps the event from the view, whose own drop handling would otherwise act on it too.
    return true;
}
