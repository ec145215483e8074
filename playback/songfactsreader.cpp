// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songfactsreader.h"

#include "playback/gstengine.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeter.h"
#include "playback/songchecker.h"
#include "playback/songfile.h"
#include "playback/tagreader.h"

#include <QThread>

// Gathers for the engine what it needs of each song: a refusal, or the tags, picture, gain and
// peak. measureAhead gives the coming songs to the checker and the meter before they are needed;
// read then collects the verdict and any measure found in the cache that the meter shares. As read
// may run on a streaming thread, it copies the settings and m_metered under m_settingsLock and
// leaves m_meter alone.
SongFactsReader::SongFactsReader(const LoudnessSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    // Replaces the value the initialiser copied: a preamp beyond MaxPreampDb either way is brought
    // back to the nearer bound.
    m_settings.preampDb =
        qBound(-LoudnessSettings::MaxPreampDb, settings.preampDb, LoudnessSettings::MaxPreampDb);
    // An empty folder must stay an empty name: with the suffix added it would point to a file in
    // the root folder.
    const QString file =
        settings.cacheFolder.isEmpty() ? QString() : settings.cacheFolder + QStringLiteral("/loudness");
    m_cache = std::make_shared<LoudnessCache>(file);
    m_checker = std::make_shared<SongChecker>();
    makeMeter();
}

void SongFactsReader::makeMeter()
{
    // Tagged songs without a peak are measured for it whether or not untagged ones are.
    m_meter.reset();
    if (m_settings.mode != LoudnessMode::Off) {
        m_meter = std::make_unique<LoudnessMeter>(m_cache, m_checker, m_settings.measureUntagged);
        connect(m_meter.get(), &LoudnessMeter::measured, this, &SongFactsReader::measured);
    }
    // read asks this flag instead of m_meter, because the pointer is replaced outside the lock.
    std::lock_guard locked(m_settingsLock);
    m_metered = bool(m_meter);
}

LoudnessSettings SongFactsReader::settings() const
{
    std::lock_guard locked(m_settingsLock);
    return m_settings;
}

void SongFactsReader::setSettings(const LoudnessSettings &settings)
{
    bool meterWanted = false;
    {
        std::lock_guard locked(m_settingsLock);
        const bool measuredBefore = m_settings.mode != LoudnessMode::Off;
        const bool untaggedBefore = m_settings.measureUntagged;
        m_settings.mode = settings.mode;
        m_settings.preampDb = qBound(-LoudnessSettings::MaxPreampDb, settings.preampDb, LoudnessSettings::MaxPreampDb);
        m_settings.measureUntagged = settings.measureUntagged;
        // Going from one mode that measures to another, or changing the preamp alone, keeps the
        // meter that runs.
        meterWanted = measuredBefore != (settings.mode != LoudnessMode::Off) || untaggedBefore != settings.measureUntagged;
    }
    // Called once the lock is released: makeMeter takes the same mutex, which one thread must not
    // lock twice.
    if (meterWanted)
        makeMeter();
}

SongFactsReader::~SongFactsReader() = default;

void SongFactsReader::install(const std::shared_ptr<SongFactsReader> &loudness, GstEngine &engine)
{
    engine.setSongReader(loudness);
    // A null reader counts as mode Off, so the engine then gets no gain stage either.
    const LoudnessSettings settings = loudness ? loudness->settings() : LoudnessSettings::off();
    const bool on = settings.mode != LoudnessMode::Off;
    engine.setGainStage(on ? std::optional<double>(settings.preampDb) : std::nullopt);
}

SongFacts SongFactsReader::read(int fd, const UpcomingSong &song) const
{
    // An opening waits a little for the check, on the main thread; a song
    // read ahead was checked while the one before played.
    const bool opening = QThread::currentThread() == thread();
    // An opening may ask for 60 ms and then 200 ms more for the tags, 260 ms in all; a song read
    // ahead asks for 100 ms.
    const SongVerdict verdict = opening ? m_checker->verdict(fd, song.path, OpeningWait, OpeningTagsWait)
                                        : m_checker->verdict(fd, song.path, ReadAheadWait);
    SongFacts facts;
    if (verdict.unreadable) {
        facts.refusal = cannotBeRead();
        return facts;
    }
    if (!verdict.checked)
        qCDebug(lcLoudness) << song.path << "plays unchecked";
    // The decoder tells the length exactly: TagLib's is not used.
    const SongTags tags = verdict.tags.value_or(SongTags{});
    // A key absent from facts.tags means an empty tag or tags that were not read; no empty strings
    // are stored.
    for (const auto &[key, value] : {std::pair{"title", tags.title}, std::pair{"artist", tags.artist},
                                     std::pair{"album", tags.album}, std::pair{"albumArtist", tags.albumArtist}})
        if (!value.isEmpty())
            facts.tags.insert(QLatin1String(key), value);
    if (tags.trackNumber > 0)
        facts.tags.insert(QStringLiteral("trackNumber"), QString::number(tags.trackNumber));
    facts.picture = tags.picture;
    for (const QString &problem : tags.problems)
        qCWarning(lcLoudness).noquote() << QString::fromLocal8Bit(song.path) << "- tags:" << problem;
    LoudnessSettings now;
    bool metered = false;
    {
        // One copy serves the rest of the read, so the mode tested below is also the one
        // chooseGain gets.
        std::lock_guard locked(m_settingsLock);
        now = m_settings;
        metered = m_metered;
    }
    // Tags and picture are still given; the gain stays at 0 dB and the peak at 1.
    if (now.mode == LoudnessMode::Off)
        return facts;
    std::optional<MeasuredGain> measured;
    // A song with a gain but no peak is wanted even with measureUntagged off; one with both is
    // not, and one with no gain follows the setting.
    const bool wanted = tags.gains.hasGain() ? tags.gains.lacksPeak() : now.measureUntagged;
    // Untold tags may hold a gain: a measure is not taken for them (0 dB).
    if (wanted && metered && verdict.tags) {
        // Loaded by the meter's thread: a song before that plays at its tags, or as it is.
        if (const FileKey key = fileKey(fd, song.path); key.isValid())
            measured = m_cache->find(key);
    }
    const GainChoice choice = chooseGain(tags.gains, measured, now.mode, song.order == SongOrder::Shuffled);
    facts.gainDb = choice.gainDb;
    facts.peak = choice.peak;
    qCDebug(lcLoudness) << song.path << "plays at" << choice.gainDb << "dB, peak" << choice.peak << "source"
                        << int(choice.source);
    return facts;
}

bool SongFactsReader::measuresLoaded() const
{
    return m_cache->isLoaded();
}

void SongFactsReader::measureAhead(const SongSequence &upcoming, const QByteArray &playing)
{
    QList<QByteArray> paths;
    for (qsizetype i = 0; i < upcoming.size() && paths.size() < 2; ++i)
        paths.append(upcoming.at(i).path);
    // With A, B and C upcoming and P playing, the meter gets A, B, P and the checker P, A, B.
    if (!playing.isEmpty() && !paths.contains(playing))
        paths.append(playing);
    // The one named first: it is what Return plays.
    QList<QByteArray> checked = paths;
    // indexOf finds it for certain, since playing was appended above if it was absent.
    if (!playing.isEmpty())
        checked.move(checked.indexOf(playing), 0);
    // Asked even without a meter: tags and refusals are needed in mode Off too.
    m_checker->checkAhead(checked);
    if (m_meter)
        m_meter->measure(paths);
}

void SongFactsReader::stopMeasuring()
{
    if (m_meter)
        m_meter->stop();
}
