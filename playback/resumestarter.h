// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/resumerules.h"

#include <QObject>

class MediaComponent;
class PlaybackController;
class PlaylistSession;

// Carries out at start what ResumeRules decided: selects the entry, and
// starts it at its place, held paused before a sound of it is heard when
// it is to be paused.
class ResumeStarter : public QObject
{
    Q_OBJECT
public:
    ResumeStarter(PlaylistSession &session, PlaybackController &playback, MediaComponent &media,
                  QObject *parent = nullptr);

    void start(const ResumeAction &action);

signals:
    // For the panel: what the user is to know of the start.
    void message(const QString &text);

private:
    PlaylistSession &m_session;
    PlaybackController &m_playback;
    MediaComponent &m_media;
};
