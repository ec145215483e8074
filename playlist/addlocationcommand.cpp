// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/addlocationcommand.h"

#include "playlist/locationwindow.h"
#include "playlist/playlisteditor.h"
#include "playlist/streamurl.h"

#include <QAction>
#include <QWidget>

// Ties a shortcut action to a location window that is made when first needed. open() creates that
// window once and connects its chosen() signal to onChosen(), which checks the text with
// streamUrl(). Refused text keeps the window open with the reason; accepted text closes it and
// goes to the editor.
AddLocationCommand::AddLocationCommand(PlaylistEditor &editor, QWidget *window)
    : QObject(window), m_editor(editor), m_window(window)
{
    m_action = new QAction(tr("Add &Location…"), this);
    m_action->setObjectName(QStringLiteral("addLocationAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &AddLocationCommand::open);
}

void AddLocationCommand::open()
{
    if (!m_locationWindow) {
        m_locationWindow = new LocationWindow(m_window);
        connect(m_locationWindow, &LocationWindow::chosen, this, &AddLocationCommand::onChosen);
    }
    // Cleared only while hidden, so pressing the shortcut again does not wipe what is being typed.
    if (!m_locationWindow->isVisible())
        m_locationWindow->clear();
    m_locationWindow->show();
    m_locationWindow->raise();
    m_locationWindow->activateWindow();
}

void AddLocationCommand::onChosen(const QString &text)
{
    // Closed first: what the adding tells (a playlist that cannot be
    // written) comes over the main window, not under this one.
    const StreamUrl stream = streamUrl(text);
    if (!stream.ok()) {
        m_locationWindow->showRefusal(stream.error);
        return;
    }
    m_locationWindow->accept();
    m_editor.openLocation(text);
}
