// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/nowplayingmarquee.h"
#include "playback/playbackcontroller.h"
#include "playback/playlistsorter.h"
#include "playback/randomsource.h"
#include "playlist/missingfilecheck.h"
#include "playlist/playlistarranger.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"

#include <QByteArray>

#include <memory>
#include <vector>

class MediaComponent;

// Adds paths with the editor and starts the first added entry as a
// double-click does (Player::playHandedIn()).
void playHandedIn(PlaylistEditor &editor, PlaylistSession &session, PlaybackController &playback,
                  const std::vector<QByteArray> &paths);
// Several hand-ins at once, in order, with one change of the playlist: the
// last that added anything starts its first entry, as it would have one by one.
void playHandedIn(PlaylistEditor &editor, PlaylistSession &session, PlaybackController &playback,
                  const std::vector<std::vector<QByteArray>> &handIns);

// The player's logic for one run, with no window: the playlist session, the
// run's one generator, what plays, the commands that change the playlist and
// the now-playing marquee, wired to each other. Windows and the session bus
// show and drive it.
class Player
{
public:
    // media is the component to play with, owned from here on; folder holds
    // songs.ini; random is the run's generator (a fixed seed when none is given).
    Player(std::unique_ptr<MediaComponent> media, const QString &folder, std::unique_ptr<RandomSource> random = nullptr);
    ~Player();

    MediaComponent &media() { return *m_media; }
    PlaylistSession &session() { return m_session; }
    PlaybackController &playback() { return m_playback; }
    PlaylistEditor &editor() { return m_editor; }
    NowPlayingMarquee &marquee() { return m_marquee; }
    PlaylistArranger &arranger() { return m_arranger; }
    PlaylistSorter &sorter() { return m_sorter; }
    MissingFileCheck &missingFileCheck() { return m_missing; }

    // Remove Missing Files: the entries whose files are gone, once each has
    // been looked for off the main thread; a list changed meanwhile is left.
    void removeMissingFiles();

    // Songs handed in from outside (the command line, a second start, the
    // session bus): added in the order given, and the first added entry
    // selected and started as a double-click starts it, so that the rest
    // follow it. Nothing added, nothing starts.
    void playHandedIn(const std::vector<QByteArray> &paths);
    // Files and folders dropped on the list: added; they start only when
    // nothing played and the list was empty, as nothing else could be meant.
    void addDropped(const std::vector<QByteArray> &paths);

private:
    std::unique_ptr<MediaComponent> m_media;
    PlaylistSession m_session;
    std::unique_ptr<RandomSource> m_random;
    PlaybackController m_playback;
    PlaylistEditor m_editor;
    NowPlayingMarquee m_marquee;
    PlaylistArranger m_arranger;
    PlaylistSorter m_sorter;
    MissingFileCheck m_missing;
    std::vector<QByteArray> m_checkedPaths; // the list m_missing looks at
};
