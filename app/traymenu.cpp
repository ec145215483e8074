// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/traymenu.h"

#include "app/mainwindow.h"
#include "playback/mediacomponent.h"
#include "playlist/songtitle.h"
#include "ui/apptitle.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

// The menu is a widget and this object is not, so it can't be its parent; the destructor deletes
// it.
TrayMenu::TrayMenu(MainWindow &window, QObject *parent) : QObject(parent), m_window(window), m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_playPause = m_menu->addAction(tr("&Play"));
    m_playPause->setObjectName(QStringLiteral("trayPlayPause"));
    m_stop = m_menu->addAction(tr("&Stop"));
    m_stop->setObjectName(QStringLiteral("trayStop"));
    m_next = m_menu->addAction(tr("&Next"));
    m_next->setObjectName(QStringLiteral("trayNext"));
    m_menu->addSeparator();
    m_showHide = m_menu->addAction(tr("&Hide the window"));
    m_showHide->setObjectName(QStringLiteral("trayShowHide"));
    m_menu->addSeparator();
    m_exit = m_menu->addAction(tr("E&xit"));
    m_exit->setObjectName(QStringLiteral("trayExit"));

    // Both pointers are captured by the handlers below, so they must stay valid as long as this
    // menu can be used.
    MediaComponent *media = window.media();
    PlaybackController *playback = window.playback();
    connect(m_playPause, &QAction::triggered, this, [media, playback] {
        // Decided by the state at the moment of the click, not by the item's text. Paused and
        // stopped both go to playOrResume.
        if (media->state() == MediaComponent::State::Playing)
            media->pause();
        else
            playback->playOrResume();
    });
    connect(m_stop, &QAction::triggered, playback, &PlaybackController::stop);
    connect(m_next, &QAction::triggered, playback, &PlaybackController::next);
    connect(m_showHide, &QAction::triggered, this, &TrayMenu::toggleWindow);
    connect(m_exit, &QAction::triggered, &window, &MainWindow::quit);
    // The menu says what its items would do when it opens.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayMenu::showState);
    connect(media, &MediaComponent::stateChanged, this, [this] {
        showState();
        emit toolTipChanged(toolTip());
    });
    // A host may show the menu's items without opening it (StatusNotifierItem's dbusmenu).
    window.installEventFilter(this);
    // The tooltip is built from tags and status as well as the state, so each of the three signals
    // announces it anew.
    connect(media, &MediaComponent::tagsChanged, this, [this] { emit toolTipChanged(toolTip()); });
    connect(media, &MediaComponent::statusChanged, this, [this] { emit toolTipChanged(toolTip()); });
    showState();
}

TrayMenu::~TrayMenu()
{
    m_window.removeEventFilter(this);
    delete m_menu;
}

// Only watches: the event is passed on, so the window still handles its own showing and hiding.
bool TrayMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        showState();
    return QObject::eventFilter(watched, event);
}

// Computed from the media at each call, nothing is cached. Title "Song" and artist "Band" give
// "Song – Band"; without an artist the title stands alone.
QString TrayMenu::toolTip() const
{
    const MediaComponent *media = m_window.media();
    if (media->state() == MediaComponent::State::Stopped)
        return appTitle();
    const QMap<QString, QString> tags = media->tags();
    // The status names the song first; the file name stands in while the status has none.
    const QByteArray song = media->status().song.isEmpty() ? media->fileName() : media->status().song;
    // A song without a title tag gets a title made from its file name.
    const QString title = tags.value(QStringLiteral("title"), displayText(songTitle(song)));
    const QString artist = tags.value(QStringLiteral("artist"));
    return artist.isEmpty() ? title : tr("%1 – %2").arg(title, artist);
}

// Sets both changing texts from the live state, so it can be called in any order and as often as
// needed. A paused song reads "Play", as that is what a click would do.
void TrayMenu::showState()
{
    const bool playing = m_window.media()->state() == MediaComponent::State::Playing;
    m_playPause->setText(playing ? tr("&Pause") : tr("&Play"));
    m_showHide->setText(m_window.isVisible() ? tr("&Hide the window") : tr("S&how the window"));
}

void TrayMenu::toggleWindow()
{
    // A minimised window still counts as visible in Qt, so it is tested for separately: a click
    // then brings it back instead of hiding it.
    if (m_window.isVisible() && !m_window.isMinimized())
        hideWindow();
    else
        showWindow();
}

void TrayMenu::hideWindow()
{
    // Hidden is not closed: the program goes on in the tray, whatever other window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    m_window.hide();
    showState();
}

void TrayMenu::showWindow()
{
    // Undoes what hideWindow set: with the window back, closing the last one ends the program
    // again.
    QApplication::setQuitOnLastWindowClosed(true);
    m_window.raiseWindow();
    showState();
}
