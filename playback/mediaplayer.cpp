// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediaplayer.h"

void MediaPlayer::setOutputDevice(const QByteArray &name, bool now)
{
    m_engine.setOutputDevice(name, now ? GstEngine::Switch::Now : GstEngine::Switch::AtNextSong);
}

// Most signals are passed on unchanged. State, duration and tags come from the engine, while
// endings, failures and status come from m_list, which runs the sequence.
MediaPlayer::MediaPlayer(GstEngine::Output output, QObject *parent)
    : MediaComponent(parent), m_engine(output), m_list(m_engine)
{
    connect(&m_engine, &GstEngine::stateChanged, this, &MediaComponent::stateChanged);
    connect(&m_engine, &GstEngine::durationChanged, this, &MediaComponent::durationChanged);
    // The picture goes to m_covers before listeners hear of the tags. When the keeper settles,
    // tagsChanged goes out again, so a listener that calls tags() then can pick up artUrl.
    connect(&m_engine, &GstEngine::tagsChanged, this, [this] {
        m_covers.keep(m_engine.file(), m_engine.picture());
        emit tagsChanged();
    });
    connect(&m_covers, &CoverKeeper::settled, this, &MediaComponent::tagsChanged);
    connect(&m_engine, &GstEngine::heard, this, &MediaComponent::playing);
    connect(&m_list, &ListPlayer::endOfStream, this, [this] { emit endOfStream(0); });
    connect(&m_list, &ListPlayer::nextStarted, this, &MediaComponent::nextStarted);
    connect(&m_list, &ListPlayer::statusChanged, this, &MediaComponent::statusChanged);
    connect(&m_list, &ListPlayer::failed, this, &MediaComponent::error);
    connect(&m_list, &ListPlayer::sequenceGiven, this, [this](const SongSequence &songs) {
        if (m_songFacts)
            m_songFacts->measureAhead(songs, m_engine.file());
    });
    connect(&m_engine, &GstEngine::stateChanged, this, [this](Playback::State state) {
        if (state == Playback::State::Stopped && m_songFacts)
            m_songFacts->stopMeasuring();
    });
    // m_songFacts is still null here, so this call creates and installs the first reader.
    setLoudness(LoudnessSettings::off());
}

// With an unchanged cache folder the present reader stays and only takes the new settings. Another
// folder needs a new reader, and the covers move with it: "/c" gives "/c/covers", while an empty
// folder stays empty.
void MediaPlayer::setLoudness(const LoudnessSettings &settings)
{
    if (m_songFacts && m_songFacts->settings().cacheFolder == settings.cacheFolder) {
        m_songFacts->setSettings(settings);
        SongFactsReader::install(m_songFacts, m_engine);
        return;
    }
    m_songFacts = std::make_shared<SongFactsReader>(settings);
    SongFactsReader::install(m_songFacts, m_engine);
    m_covers.setFolder(settings.cacheFolder.isEmpty() ? QString() : settings.cacheFolder + QStringLiteral("/covers"));
}

void MediaPlayer::setFileName(const QByteArray &path, SongOrder order)
{
    m_list.setFile(path, order);
}

QByteArray MediaPlayer::fileName() const
{
    return m_list.status().named;
}

// Resuming goes straight to the engine, past m_list; any other state starts the list, and an empty
// name does nothing.
void MediaPlayer::play()
{
    // A paused song resumes, whatever name was set since.
    if (m_engine.state() == State::Paused)
        m_engine.play();
    else if (!fileName().isEmpty())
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

// seeked carries the requested ms, not a position read back from the engine.
void MediaPlayer::seek(qint64 ms)
{
    m_engine.seek(ms);
    emit seeked(ms);
}

int MediaPlayer::volume() const
{
    return m_volume;
}

void MediaPlayer::setVolume(int percent)
{
    percent = qBound(0, percent, 100);
    // Compared after clamping: at 100, a request for 130 becomes 100 and ends here without a
    // signal, so a control wired both ways cannot loop.
    if (percent == m_volume)
        return;
    m_volume = percent;
    m_engine.setVolume(percent / 100.0);
    emit volumeChanged(percent);
}

QMap<QString, QString> MediaPlayer::tags() const
{
    QMap<QString, QString> tags = m_engine.tags();
    if (const QString art = m_covers.url(); !art.isEmpty())
        tags.insert(QStringLiteral("artUrl"), art);
    return tags;
}
