// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/resumestarter.h"

#include "playback/mediacomponent.h"
#include "playback/playbackcontroller.h"
#include "playback/resumestatefile.h"
#include "playlist/playlistsession.h"
#include "playlist/songtitle.h"

// Turns a ResumeAction into calls on the session, the controller and the media component. start()
// handles the kinds that play nothing first and returns from them; only Resume goes on to select,
// start, pause and seek, in that order. What the user should know goes out through message(), so a
// receiver has to be connected before start() is called.
ResumeStarter::ResumeStarter(PlaylistSession &session, PlaybackController &playback, MediaComponent &media,
                             QObject *parent)
    : QObject(parent), m_session(session), m_playback(playback), m_media(media)
{
}

void ResumeStarter::start(const ResumeAction &action)
{
    switch (action.kind) {
    case ResumeAction::Kind::Nothing:
        return;
    case ResumeAction::Kind::FileGone:
        qCInfo(lcResume).noquote() << "the song to resume is gone:" << QString::fromLocal8Bit(action.path);
        emit message(tr("%1 is gone, so nothing is resumed.").arg(displayText(songTitle(action.path))));
        return;
    case ResumeAction::Kind::Select:
        qCInfo(lcResume) << "row" << action.row << "is selected, not played";
        // An entry last left stopped is selected without a word; only a possible crash is worth a
        // message.
        m_session.selectRow(action.row);
        if (action.mayHaveCrashed)
            emit message(tr("Not played: the last run ended as %1 began.")
                             .arg(displayText(songTitle(action.path))));
        return;
    case ResumeAction::Kind::Resume:
        break;
    }
    qCInfo(lcResume) << "row" << action.row << "resumes at" << action.positionMs << "ms"
                     << (action.play ? "playing" : "paused");
    // startSong() is given no row, so the selection has to be in place before it.
    m_session.selectRow(action.row);
    // Held paused before the engine opens it: nothing of its start is heard.
    m_playback.startSong(PlaybackController::Caller::DoubleClick);
    // No song was opened, so there is nothing to pause or seek.
    if (m_media.fileName().isEmpty())
        return;
    if (!action.play)
        m_media.pause();
    // At 0 the song is at its start already, and no seek is needed.
    if (action.positionMs > 0)
        m_media.seek(action.positionMs);
}
