// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songloudness.h"

#include "playback/gaintags.h"
#include "playback/gstengine.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeter.h"

// Chooses each song's gain and peak from its gain tags or, when it has no gain tag, from a measure
// made ahead of its play. measureAhead feeds the meter, which shares m_cache with read, where the
// measures are looked up. The meter exists only when the mode is not Off and untagged songs are to
// be measured; without it, read goes by the tags alone.
SongLoudness::SongLoudness(const LoudnessSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    // Brings the preamp copied by the initialiser within MaxPreampDb on either side of zero.
    m_settings.preampDb =
        qBound(-LoudnessSettings::MaxPreampDb, settings.preampDb, LoudnessSettings::MaxPreampDb);
    // An empty folder gives an empty name, not a file in the root folder.
    const QString file =
        settings.cacheFolder.isEmpty() ? QString() : settings.cacheFolder + QStringLiteral("/loudness");
    m_cache = std::make_shared<LoudnessCache>(file);
    if (settings.mode != LoudnessMode::Off && settings.measureUntagged) {
        m_meter = std::make_unique<LoudnessMeter>(m_cache);
        connect(m_meter.get(), &LoudnessMeter::measured, this, &SongLoudness::measured);
    }
}

SongLoudness::~SongLoudness() = default;

void SongLoudness::install(const std::shared_ptr<SongLoudness> &loudness, GstEngine &engine)
{
    engine.setSongReader(loudness);
    // A null loudness turns the stage off as mode Off does; a preamp of 0 dB still asks for one,
    // since the optional then holds a value.
    const bool on = loudness && loudness->m_settings.mode != LoudnessMode::Off;
    engine.setGainStage(on ? std::optional<double>(loudness->m_settings.preampDb) : std::nullopt);
}

SongFacts SongLoudness::read(int fd, const UpcomingSong &song) const
{
    SongFacts facts;
    // Returns before the tags are read, with the defaults of 0 dB and peak 1.
    if (m_settings.mode == LoudnessMode::Off)
        return facts;
    QStringList problems;
    const GainTags tags = readGainTags(fd, &problems);
    for (const QString &problem : problems)
        qCWarning(lcLoudness).noquote() << QString::fromLocal8Bit(song.path) << "- gain tag ignored:" << problem;
    std::optional<MeasuredGain> measured;
    // One gain tag is enough to leave the cache unasked, even if the tags give no peak.
    if (!tags.hasGain() && m_meter) {
        // Loaded by the meter's thread: a song before that plays at its tags, or as it is.
        if (const FileKey key = fileKey(fd, song.path); key.isValid())
            measured = m_cache->find(key);
    }
    const GainChoice choice = chooseGain(tags, measured, m_settings.mode, song.order == SongOrder::Shuffled);
    facts.gainDb = choice.gainDb;
    facts.peak = choice.peak;
    qCDebug(lcLoudness) << song.path << "plays at" << choice.gainDb << "dB, peak" << choice.peak << "source"
                        << int(choice.source);
    return facts;
}

bool SongLoudness::measuresLoaded() const
{
    return m_cache->isLoaded();
}

void SongLoudness::measureAhead(const SongSequence &upcoming, const QByteArray &playing)
{
    if (!m_meter)
        return;
    QList<QByteArray> paths;
    for (qsizetype i = 0; i < upcoming.size() && paths.size() < 2; ++i)
        paths.append(upcoming.at(i).path);
    // The playing song goes last and is not repeated: A, B and C upcoming with P playing gives A,
    // B, P.
    if (!playing.isEmpty() && !paths.contains(playing))
        paths.append(playing);
    m_meter->measure(paths);
}

void SongLoudness::stopMeasuring()
{
    if (m_meter)
        m_meter->stop();
}
