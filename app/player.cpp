// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player.h"

#include "playback/mediacomponent.h"
#include "playlist/streamurl.h"

// Wires the parts of one run together and turns paths from outside into playlist entries and
// playback. The members are built in the order of their declaration, as the controller, editor,
// arranger and sorter are handed ones built before them. From then on signals carry the data:
// titles and stream tags go to the marquee, an opened song to the controller, the result of the
// missing-file check to the arranger. playHandedIn() adds through the editor, then selects a row
// and starts it.
Player::Player(std::unique_ptr<MediaComponent> media, const QString &folder, std::unique_ptr<RandomSource> random)
    : m_media(std::move(media)), m_session(folder),
      m_random(random ? std::move(random) : std::make_unique<DefaultRandom>()),
      m_playback(m_session, *m_media, *m_random), m_editor(m_session), m_arranger(m_session), m_sorter(m_arranger)
{
    QObject::connect(&m_missing, &MissingFileCheck::checked, &m_arranger, [this](const std::vector<bool> &missing) {
        // The flags match paths by position, so they count only while the list is still the one
        // that was checked.
        if (m_arranger.paths() == m_checkedPaths)
            m_arranger.removeMissing(missing);
        m_checkedPaths.clear();
    });
    QObject::connect(&m_playback, &PlaybackController::titleShown, &m_marquee, &NowPlayingMarquee::showSong);
    QObject::connect(&m_playback, &PlaybackController::titleCleared, &m_marquee, &NowPlayingMarquee::clear);
    QObject::connect(&m_editor, &PlaylistEditor::songOpened, &m_playback, &PlaybackController::playOpenedSong);
    // A stream names itself and what it plays as it goes.
    QObject::connect(m_media.get(), &MediaComponent::tagsChanged, &m_marquee, [this] {
        if (isStreamUrl(m_playback.currentFile()))
            m_marquee.showStream(m_playback.currentFile(), m_media->tags());
    });
}

Player::~Player() = default;

void playHandedIn(PlaylistEditor &editor, PlaylistSession &session, PlaybackController &playback,
                  const std::vector<QByteArray> &paths)
{
    playHandedIn(editor, session, playback, std::vector<std::vector<QByteArray>>{paths});
}

void playHandedIn(PlaylistEditor &editor, PlaylistSession &session, PlaybackController &playback,
                  const std::vector<std::vector<QByteArray>> &handIns)
{
    std::vector<QByteArray> all;
    std::vector<size_t> starts;
    for (const std::vector<QByteArray> &paths : handIns) {
        // Where each hand-in begins in the joined list: hand-ins of 2 and 3 paths give 0 and 2, so
        // the loop below tries paths 2 to 4 first, then 0 and 1.
        starts.push_back(all.size());
        all.insert(all.end(), paths.begin(), paths.end());
    }
    // Noted before adding, to be put back when no path gave a row.
    const int selected = session.selectedRow();
    const std::vector<int> rows = editor.addPathsAt(all);
    for (size_t g = handIns.size(); g-- > 0;) {
        const size_t end = g + 1 < starts.size() ? starts[g + 1] : all.size();
        for (size_t i = starts[g]; i < end; ++i) {
            if (rows[i] < 0)
                continue;
            session.selectRow(rows[i]);
            playback.startSong(PlaybackController::Caller::DoubleClick);
            return;
        }
    }
    // Nothing added: what follows the playing song stays as it was.
    if (selected < session.entryCount())
        session.selectRow(selected);
}

void Player::playHandedIn(const std::vector<QByteArray> &paths)
{
    ::playHandedIn(m_editor, m_session, m_playback, paths);
}

void Player::addDropped(const std::vector<QByteArray> &paths)
{
    PlaylistHistory::Step step(m_session.history(), PlaylistHistory::Kind::Drop);
    // Asked before adding, as the new entries would make the count non-zero.
    const bool idle = m_session.entryCount() == 0 && m_media->state() == MediaComponent::State::Stopped;
    if (idle)
        playHandedIn(paths);
    else
        m_editor.addPaths(paths);
}

void Player::removeMissingFiles()
{
    m_checkedPaths = m_arranger.paths();
    m_missing.check(m_checkedPaths);
}
