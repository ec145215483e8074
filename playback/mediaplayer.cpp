// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"

MediaPlayer::MediaPlayer(GstEngine::Output output, QObject *parent)
    : MediaComponent(parent), m_engine(output), m_list(m_engine)
{
    connect(&m_engine, &GstEngine::stateChanged, this, &MediaComponent::stateChanged);
    connect(&m_engine, &GstEngine::durationChanged, this, &MediaComponent::durationChanged);
    connect(&m_engine, &GstEngine::tagsChanged, this, &MediaComponent::tagsChanged);
    connect(&m_engine, &GstEngine::heard, this, &MediaComponent::playing);
    connect(&m_engine, &GstEngine::noSoundOutput, this, &MediaComponent::noSoundOutput);
    connect(&m_engine, &GstEngine::soundOutputFound, this, &MediaComponent::soundOutputBack);
    connect(&m_list, &ListPlayer::endOfStream, this, [this] { emit endOfStream(0); });
    connect(&m_list, &ListPlayer::nextStarted, this, [this](const QByteArray &path) {
        m_fileName = path;
        emit nextStarted();
    });
    connect(&m_list, &ListPlayer::entryStarted, this, &MediaComponent::listEntryStarted);
    connect(&m_list, &ListPlayer::songFailed, this, &MediaComponent::songFailed);
    connect(&m_list, &ListPlayer::failed, this, &MediaComponent::error);
}

void MediaPlayer::setFileName(const QByteArray &path)
{
    m_fileName = path;
    // An empty name (a cancelled Open) leaves what plays alone.
    if (path.isEmpty())
        return;
    m_list.setFile(path);
    emit named(path);
}

QByteArray MediaPlayer::fileName() const
{
    return m_fileName;
}

void MediaPlayer::play()
{
    // A paused song resumes, whatever name was set since.
    if (m_engine.state() == State::Paused)
        m_engine.play();
    else if (!m_fileName.isEmpty())
        m_list.play();
}

void MediaPlayer::stop()
{
    m_list.stop();
}

qint64 MediaPlayer::currentPosition() const
{
    return m_engine.position();
}

void MediaPlayer::setUpcoming(const SongSequence &songs)
{
    m_list.setUpcoming(songs);
}

void MediaPlayer::pause()
{
    m_engine.pause();
}

MediaComponent::State MediaPlayer::state() const
{
    return m_engine.state();
}

qint64 MediaPlayer::duration() const
{
    return m_engine.duration();
}

void MediaPlayer::seek(qint64 ms)
{
    m_engine.seek(ms);
}

int MediaPlayer::volume() const
{
    return m_volume;
}

void MediaPlayer::setVolume(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_volume)
        return;
    m_volume = percent;
    m_engine.setVolume(percent / 100.0);
    emit volumeChanged(percent);
}

QMap<QString, QString> MediaPlayer::tags() const
{
    return m_engine.tags();
}

void MediaPlayer::setShuffled(bool shuffled)
{
    m_engine.setShuffled(shuffled);
}
