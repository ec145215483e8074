/*
 * Turns list clicks and keys, menu items, two timers and the media component's signals into songs
 * started or stopped. Songs start in StartSong, which plays whatever the list has selected, so
 * code that picks a song must select it first. The menu handlers keep the modes in m_module as 0
 * or -1, and these are read when a song ends or Timer2 fires. A failed song is handled like an
 * ended one until too many fail in a row.
 */
#include "playback/playbackcontrol.h"

#include "app/module1.h"
#include "app/player.h"
#include "playback/marquee.h"
#include "playback/mediacomponent.h"
#include "playback/playmodes.h"
#include "playback/randomsource.h"
#include "playlist/playlistmodel.h"
#include "playlist/songtitle.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListView>
#include <QTimer>

#include <algorithm>

PlaybackControl::PlaybackControl(Module1 &module, player &window)
    : QObject(&window), m_module(module), m_window(window), m_mp(window.mp)
{
    // Both are watched because key and focus events reach the list itself, while mouse events go
    // to its viewport.
    window.slist->installEventFilter(this);
    window.slist->viewport()->installEventFilter(this);
    connect(window.slist, &QListView::doubleClicked, this, &PlaybackControl::slist_DblClick);
    connect(window.stop, &QAction::triggered, this, &PlaybackControl::stop_Click);
    // The items toggle their own check mark first; the rules go by the mark before.
    connect(window.rep, &QAction::triggered, this, [this](bool checked) { rep_Click(!checked); });
    connect(window.ipay, &QAction::triggered, this, [this](bool checked) { ipay_Click(!checked); });
    connect(window.rplay, &QAction::triggered, this, [this](bool checked) { rplay_Click(!checked); });
    connect(window.Timer1, &QTimer::timeout, this, &PlaybackControl::Timer1_Timer);
    connect(window.Timer2, &QTimer::timeout, this, &PlaybackControl::Timer2_Timer);
    connect(m_mp, &MediaComponent::endOfStream, this, [this] {
        // Reset here and not in mp_EndOfStream, which mp_Error also calls and which would then
        // wipe the count of failures.
        m_failures = 0;
        mp_EndOfStream();
    });
    connect(m_mp, &MediaComponent::playing, this, [this] { m_failures = 0; });
    connect(m_mp, &MediaComponent::error, this, &PlaybackControl::mp_Error);
}

int PlaybackControl::entryCount() const
{
    return m_window.slistModel->rowCount();
}

void PlaybackControl::showTitle()
{
    m_window.capt->setText(displayText(songTitle(m_module.curfile)));
    // Built from the label's text, so the label must be set first.
    m_module.titletext = nowPlayingText(m_window.capt->text());
}

void PlaybackControl::StartSong(Caller caller)
{
    const int p = m_window.selectedPosition();
    // No selection, a position past the list or one without a path slot leaves the current song as
    // it is.
    if (p < 0 || p >= entryCount() || !PathTable::hasSlot(p))
        return;
    switch (caller) {
    case Caller::DoubleClick:
    case Caller::Enter:
        m_module.curfile = m_module.songs.at(p);
        m_mp->setFileName(m_module.curfile);
        showTitle();
        // The title is already shown by now; with an empty name, Enter stops short of play().
        if (caller == Caller::Enter && m_mp->fileName().isEmpty())
            return;
        break;
    case Caller::EndOfMedia:
        m_mp->setFileName(m_module.songs.at(p));
        // Here curfile is read back from the component after the name is set, so the title follows
        // the name the component reports.
        m_module.curfile = m_mp->fileName();
        showTitle();
        break;
    case Caller::Intro:
        m_module.curfile = m_module.songs.at(p);
        showTitle();
        m_mp->setFileName(m_module.curfile);
        break;
    }
    m_mp->play();
}

void PlaybackControl::slist_DblClick()
{
    StartSong(Caller::DoubleClick);
}

void PlaybackControl::slist_KeyUp(int keyCode)
{
    if (keyCode == Qt::Key_Delete)
        emit deleteRequested();
    else if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter)
        StartSong(Caller::Enter);
}

bool PlaybackControl::eventFilter(QObject *watched, QEvent *event)
{
    // On release, so a held key acts once when it is let go; but only a key
    // that went down here: the release of an Enter that closed a message box
    // or chose a menu item lands in the list too.
    if (watched == m_window.slist && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ours = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A held key can send repeated press and release pairs; ignoring them leaves one action
        // for the final release.
        if (ours && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                m_pressedKey = key->key();
            } else if (m_pressedKey == key->key()) {
                // Cleared before acting, so that events handled during slist_KeyUp do not find the
                // key still pending.
                m_pressedKey = 0;
                slist_KeyUp(key->key());
            }
        }
    } else if (watched == m_window.slist && event->type() == QEvent::FocusOut) {
        // The release may now go to another widget, so the press is forgotten.
        m_pressedKey = 0;
    } else if (watched == m_window.slist->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Only the left button's double-click plays.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void PlaybackControl::stop_Click()
{
    m_mp->stop();
}

// setChecked() does not emit triggered, so setting the mark does not call this handler again.
void PlaybackControl::rep_Click(bool wasChecked)
{
    if (wasChecked) {
        m_module.repeatmode = 0;
        m_window.rep->setChecked(false);
    } else {
        m_window.rep->setChecked(true);
        m_module.repeatmode = -1;
    }
}

void PlaybackControl::ipay_Click(bool wasChecked)
{
    if (wasChecked) {
        m_window.ipay->setChecked(false);
        m_module.intromode = 0;
    } else {
        m_window.ipay->setChecked(true);
        m_module.intromode = -1;
        m_window.rplay->setChecked(false);
    }
}

void PlaybackControl::rplay_Click(bool wasChecked)
{
    if (wasChecked) {
        m_window.rplay->setChecked(false);
        m_module.randommode = 0;
    } else {
        m_window.rplay->setChecked(true);
        m_module.randommode = -1;
        m_window.ipay->setChecked(false);
    }
}

void PlaybackControl::Timer1_Timer()
{
    // The label's own text is the state the marquee goes on from; when no caption comes back, it
    // stays unchanged.
    if (const auto caption = marqueeStep(m_window.capt->text(), m_module.titletext, scrollpos))
        m_window.capt->setText(*caption);
}

void PlaybackControl::Timer2_Timer()
{
    if (m_module.intromode == 0)
        return;
    // Drawn anew on each tick, so the cut-off varies. A position equal to the limit still plays
    // on, and a second draw picks the next song.
    const int limit = introLimit(m_module.random->next());
    if (!(limit < m_mp->currentPosition()))
        return;
    const int n = entryCount();
    if (n == 0)
        return;
    m_window.selectPosition(randomPosition(n, m_module.random->next()));
    StartSong(Caller::Intro);
}

void PlaybackControl::mp_EndOfStream()
{
    lastindex = qint16(m_window.selectedPosition());
    const PlayModes modes{m_module.repeatmode != 0, m_module.intromode != 0, m_module.randommode != 0};
    const auto next = nextPosition(modes, m_window.selectedPosition(), lastindex, entryCount(), *m_module.random);
    // Without a next position the selection stays and nothing is started.
    if (!next)
        return;
    m_window.selectPosition(*next);
    StartSong(Caller::EndOfMedia);
}

void PlaybackControl::mp_Error()
{
    // The panel shows what went wrong; go on as after an end, but never spin
    // through a list of songs that all fail.
    ++m_failures;
    // Kept between 1 and 10: an empty list gives 1, 3 songs give 3, and 50 give 10. With 3 songs
    // the first two failures move on and the third stops.
    const int limit = std::max(1, std::min(10, entryCount()));
    if (m_failures >= limit) {
        // Starts the count afresh, so the next song the user starts is not charged with these
        // failures.
        m_failures = 0;
        // Nothing plays now: the caption must not claim otherwise.
        m_window.capt->clear();
        // Cleared along with the label, because Timer1 builds captions from this text.
        m_module.titletext.clear();
        emit message(limit == 1 ? tr("The song could not be played, so playback has stopped.")
                                : tr("%1 songs in a row could not be played, so playback has stopped.").arg(limit));
        return;
    }
    mp_EndOfStream();
}
