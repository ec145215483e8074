// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playbackcontroller.h"

#include "playback/failurelimit.h"
#include "playback/mediacomponent.h"
#include "playback/playmodes.h"
#include "playback/randomsource.h"
#include "playlist/pathtable.h"
#include "playlist/playlistsession.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayback, "musicplayer.playback", QtWarningMsg)

PlaybackController::PlaybackController(PlaylistSession &session, MediaComponent &media, RandomSource &random,
                                       QObject *parent)
    : QObject(parent), m_session(session), m_media(media), m_random(random)
{
    // A song ended with nothing heard of it (a header with no sound, a
    // truncated file) is a failure too: a list of them must not spin.
    connect(&m_media, &MediaComponent::endOfStream, this, [this] {
        if (m_heard)
            onEndOfMedia();
        else
            onMediaError();
    });
    connect(&m_media, &MediaComponent::playing, this, [this] {
        m_heard = true;
        m_failures = 0;
    });
    connect(&m_media, &MediaComponent::error, this, &PlaybackController::onMediaError);
    connect(&m_media, &MediaComponent::nextStarted, this, &PlaybackController::onNextStarted);
    // What follows is counted from the selection, the list and the modes:
    // each change of them may change it.
    connect(m_session.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_following)
            updateUpcoming();
    });
    connect(&m_session, &PlaylistSession::loaded, this, &PlaybackController::updateUpcoming);
}

namespace {

// The generator's coming draws, read without taking them.
class LookAhead : public RandomSource
{
public:
    explicit LookAhead(const RandomSource &random) : m_random(random) {}
    float next() override { return m_random.peek(m_taken++); }
    float peek(int ahead) const override { return m_random.peek(m_taken + ahead); }

private:
    const RandomSource &m_random;
    int m_taken = 0;
};

} // namespace

void PlaybackController::updateUpcoming()
{
    // Intro Play draws at every tick, so what a later end draws is not known yet.
    SongSequence songs;
    LookAhead draws(m_random);
    int selected = m_session.selectedRow();
    for (int i = 0; i < UpcomingSongs && !m_modes.intro; ++i) {
        const auto row = nextPosition(m_modes, selected, selected, m_session.entryCount(), draws);
        if (!row || !PathTable::hasSlot(*row))
            break;
        songs.append({m_session.songs().at(*row), *row, -1, 0, order()});
        selected = *row;
    }
    m_upcoming = revisedSequence(m_upcoming, songs);
    m_media.setUpcoming(m_upcoming);
}

void PlaybackController::onNextStarted(const UpcomingSong &song)
{
    // The song before ended as songs end; one not heard counts as a failure.
    if (!m_heard && failureStops()) {
        m_media.stop();
        return;
    }
    // The component went on to the first upcoming song, still wanted: the
    // end would have drawn and selected that song's row. The draw is taken
    // all the same, so that the run's draws stay those of ends.
    // Its row is the one it stands at now: the list may have been rearranged
    // since it was read ahead.
    int songRow = song.row;
    if (!m_upcoming.isEmpty()) {
        if (m_upcoming.first() == song)
            songRow = m_upcoming.first().row;
        m_upcoming.removeFirst();
    }
    m_lastIndex = m_session.selectedRow();
    const auto drawn = nextPosition(m_modes, m_lastIndex, m_lastIndex, m_session.entryCount(), m_random);
    const bool known = songRow >= 0 && songRow < m_session.entryCount();
    if (!drawn || *drawn != songRow)
        qCWarning(lcPlayback) << "the song that follows is row" << songRow << "but the end would have started"
                              << (drawn ? *drawn : -1) << "- the row that plays is selected";
    const int row = known ? songRow : drawn.value_or(-1);
    if (row < 0)
        return;
    m_following = true;
    m_session.selectRow(row);
    m_following = false;
    m_currentFile = m_media.fileName();
    showTitle();
    m_heard = false;
    emit songStarted(m_currentFile);
    updateUpcoming();
}

SongOrder PlaybackController::order() const
{
    return m_modes.random || m_modes.intro ? SongOrder::Shuffled : SongOrder::InOrder;
}

void PlaybackController::startFresh()
{
    m_heard = false;
    m_upcoming.clear();
}

void PlaybackController::showTitle()
{
    emit titleShown(m_currentFile);
}

void PlaybackController::startSong(Caller caller)
{
    const int p = m_session.selectedRow();
    if (p < 0 || p >= m_session.entryCount() || !PathTable::hasSlot(p))
        return;
    switch (caller) {
    case Caller::DoubleClick:
    case Caller::Enter:
        m_currentFile = m_session.songs().at(p);
        m_media.setFileName(m_currentFile, order());
        showTitle();
        if (caller == Caller::Enter && m_media.fileName().isEmpty())
            return;
        break;
    case Caller::EndOfMedia:
        m_media.setFileName(m_session.songs().at(p), order());
        m_currentFile = m_media.fileName();
        showTitle();
        break;
    case Caller::Intro:
        m_currentFile = m_session.songs().at(p);
        showTitle();
        m_media.setFileName(m_currentFile, order());
        break;
    }
    startFresh();
    m_media.play();
    updateUpcoming();
    emit songStarted(m_currentFile);
}

void PlaybackController::playOpenedSong(const QByteArray &path)
{
    // The title comes from the name the component reports, not the one given.
    m_currentFile = path;
    m_media.setFileName(path, order());
    if (path.isEmpty())
        return;
    m_currentFile = m_media.fileName();
    showTitle();
    startFresh();
    m_media.play();
    updateUpcoming();
    emit songStarted(m_currentFile);
}

void PlaybackController::next()
{
    const int selected = m_session.selectedRow();
    const auto row = nextPosition(m_modes, selected, selected, m_session.entryCount(), m_random);
    if (!row)
        return;
    m_session.selectRow(*row);
    startSong(Caller::DoubleClick);
}

void PlaybackController::previous()
{
    const int n = m_session.entryCount();
    if (n == 0)
        return;
    const int selected = m_session.selectedRow();
    m_session.selectRow(selected > 0 && selected < n ? selected - 1 : n - 1);
    startSong(Caller::DoubleClick);
}

void PlaybackController::playOrResume()
{
    if (m_media.state() == MediaComponent::State::Playing)
        return;
    if (m_media.state() == MediaComponent::State::Paused) {
        m_media.play();
        return;
    }
    if (!m_media.fileName().isEmpty()) {
        startFresh();
        m_media.play();
        updateUpcoming();
        return;
    }
    if (m_session.entryCount() == 0)
        return;
    if (m_session.selectedRow() < 0)
        m_session.selectRow(0);
    startSong(Caller::DoubleClick);
}

void PlaybackController::stop()
{
    m_media.stop();
}

void PlaybackController::setMarks(const PlayModes &marks)
{
    m_marks = marks;
    emit checkMarksChanged(marks);
    updateUpcoming();
}

void PlaybackController::toggleRepeat()
{
    PlayModes marks = m_marks;
    marks.repeat = !m_marks.repeat;
    m_modes.repeat = marks.repeat;
    setMarks(marks);
}

void PlaybackController::toggleExclusive(bool PlayModes::*mode, bool PlayModes::*other)
{
    // Turning one on clears the other's mark, never the other's mode.
    PlayModes marks = m_marks;
    const bool on = !(m_marks.*mode);
    marks.*mode = on;
    m_modes.*mode = on;
    if (on)
        marks.*other = false;
    setMarks(marks);
}

void PlaybackController::toggleIntroPlay()
{
    toggleExclusive(&PlayModes::intro, &PlayModes::random);
}

void PlaybackController::toggleRandomPlay()
{
    toggleExclusive(&PlayModes::random, &PlayModes::intro);
}

void PlaybackController::onIntroTick()
{
    if (!m_modes.intro)
        return;
    const int limit = introLimit(m_random.next());
    if (!(qint64(limit) * MsPerSecond < m_media.currentPosition()))
        return;
    const int n = m_session.entryCount();
    if (n == 0)
        return;
    m_session.selectRow(randomPosition(n, m_random.next()));
    startSong(Caller::Intro);
}

void PlaybackController::onEndOfMedia()
{
    m_lastIndex = m_session.selectedRow();
    const auto next = nextPosition(m_modes, m_session.selectedRow(), m_lastIndex, m_session.entryCount(), m_random);
    if (!next)
        return;
    m_session.selectRow(*next);
    startSong(Caller::EndOfMedia);
}

bool PlaybackController::failureStops()
{
    ++m_failures;
    const int limit = failuresBeforeStop(m_session.entryCount());
    if (m_failures < limit)
        return false;
    m_failures = 0;
    // Nothing plays now: the caption must not claim otherwise.
    emit titleCleared();
    emit message(limit == 1 ? tr("The song could not be played, so playback has stopped.")
                            : tr("%n songs in a row could not be played, so playback has stopped.", nullptr, limit));
    return true;
}

void PlaybackController::onMediaError()
{
    // The panel shows what went wrong; go on as after an end, but never spin
    // through a list of songs that all fail.
    if (!failureStops())
        onEndOfMedia();
}
