// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/playmodes.h"
#include "playback/songsequence.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class MediaComponent;
class PlaylistSession;
class RandomSource;

// What plays: starting the entry selected in the session's list, the play
// modes and what follows the end of a song. Says what changed in signals;
// the marquee and the window show it.
class PlaybackController : public QObject
{
    Q_OBJECT
public:
    // How a start was asked for; each runs the start steps in its own order.
    enum class Caller { DoubleClick, Enter, EndOfMedia, Intro };

    // How many songs ahead the component is told of: enough for songs of a
    // fraction of a second to follow each other through a sound server that
    // holds a second of sound.
    static constexpr int UpcomingSongs = 8;

    PlaybackController(PlaylistSession &session, MediaComponent &media, RandomSource &random,
                       QObject *parent = nullptr);

    // Starts the entry selected in the list; nothing when none is.
    void startSong(Caller caller);
    // A song chosen in Open, already the playlist's last entry; empty for none.
    void playOpenedSong(const QByteArray &path);

    void stop();
    void toggleRepeat();
    void toggleIntroPlay();
    void toggleRandomPlay();
    void onIntroTick();
    void onEndOfMedia();
    void onMediaError();
    // The upcoming song followed with no gap: its row is selected, as the
    // end would have (and the draw the end would have taken is taken).
    void onNextStarted(const UpcomingSong &song);
    // Tells the component what would follow the playing song, as far as
    // the list, the selection and the modes say now: a change of it takes a
    // new serial, what stays keeps its own (songsequence.h).
    void updateUpcoming();

    // The desktop's media keys: Next starts what the end of the song would
    // start under the play modes; Previous the entry before the selected one
    // (the last from the first). Both start as a double-click does.
    void next();
    void previous();
    // Play: resumes, plays what is named, or starts the selected entry (the
    // first when none is).
    void playOrResume();

    QByteArray currentFile() const { return m_currentFile; }
    // Intro Play and Random Play clear each other's mark but not each
    // other's flag, and every toggle goes by the mark.
    PlayModes checkMarks() const { return m_marks; }
    PlayModes modes() const { return m_modes; }
    int lastIndex() const { return m_lastIndex; }
    int failuresInARow() const { return m_failures; }

signals:
    // The title of the song at path is to be shown now: the start steps
    // show it between naming the file and playing it.
    void titleShown(const QByteArray &path);
    // Playback stopped for failures: nothing plays, the title goes.
    void titleCleared();
    // A song was handed to the component and told to play.
    void songStarted(const QByteArray &path);
    void checkMarksChanged(const PlayModes &marks);
    void message(const QString &text);

private:
    // Counts a song that could not be played; true when that many in a row
    // stop playback (the title goes, the user is told).
    bool failureStops();
    void showTitle();
    void setMarks(const PlayModes &marks);
    void toggleExclusive(bool PlayModes::*mode, bool PlayModes::*other);
    // The order songs are taken in under the modes in force.
    SongOrder order() const;
    // A song started anew: what followed the one before is gone.
    void startFresh();

    PlaylistSession &m_session;
    MediaComponent &m_media;
    RandomSource &m_random;
    QByteArray m_currentFile;  // the song last started
    int m_lastIndex = 0;
    PlayModes m_marks;
    PlayModes m_modes;
    int m_failures = 0;
    SongSequence m_upcoming; // what the component was told follows the playing song
    bool m_heard = false; // the song last started has played for a real stretch
    bool m_following = false; // selecting the row that followed: what follows is told once, after
};
