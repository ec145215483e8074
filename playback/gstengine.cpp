// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's commands and what it shows, on the main thread (the thread
// model is written in gstsongpipeline.h).
#include "playback/gstengine.h"

#include "playback/gstsongpipeline.h"
#include "playback/gststartup.h"

#include <QCoreApplication>
#include <utility>

namespace {

constexpr int HeardCheckMs = 100;
// How long a stopped player keeps its sound device.
constexpr int ReleaseAfterMs = 3000;
// How often a song playing silently looks whether the desktop's output is back.
constexpr int OutputRetryMs = 2000;
// How long a song opened again to seek in it may take to be ready.
constexpr GstClockTime ReopenWait = GST_SECOND;

bool seekTo(GstElement *playbin, qint64 ms)
{
    return gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            qMax<qint64>(0, ms) * GST_MSECOND);
}

} // namespace

GstEngine::GstEngine(Output output, QObject *parent)
    : Engine(parent), m_output(output),
      m_pipeline(std::make_unique<GstSongPipeline>(GstSongPipeline::Output(int(output)), m_clock))
{
    qRegisterMetaType<UpcomingSong>();
    m_heardCheck.setInterval(HeardCheckMs);
    connect(&m_heardCheck, &QTimer::timeout, this, [this] { checkHeard(position()); });
    m_arrival.setSingleShot(true);
    m_arrival.setTimerType(Qt::PreciseTimer);
    connect(&m_arrival, &QTimer::timeout, this, [this] {
        if (arriveSongs(true))
            scheduleArrival();
    });
    m_outputRetry.setInterval(OutputRetryMs);
    connect(&m_outputRetry, &QTimer::timeout, this, &GstEngine::retryOutput);
    m_release.setSingleShot(true);
    m_release.setInterval(ReleaseAfterMs);
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (m_state == State::Stopped && !m_pipeline->setState(GST_STATE_NULL))
            abandonPipeline();
    });
}

GstEngine::~GstEngine()
{
    *m_alive = nullptr;
    // Quitting never waits on a stuck sound server.
    GstSongPipeline::release(std::move(m_pipeline));
}

void GstEngine::warmUp()
{
    warmUpGStreamer();
}

void GstEngine::setSongReader(std::shared_ptr<const SongReader> reader)
{
    m_reader = std::move(reader);
    if (m_pipeline->isMade())
        m_pipeline->setReader(m_reader);
}

void GstEngine::setGainStage(std::optional<double> preampDb)
{
    m_preampDb = preampDb;
    if (!m_pipeline->isMade())
        return;
    // With the mode off, a stage that is there plays every song at 0 dB.
    if (m_pipeline->hasGainStage())
        m_pipeline->setPreampAtNextSong(preampDb.value_or(0));
    else if (preampDb)
        m_pipelineOutdated = true;
}

void GstEngine::setDesktopSink(std::function<GstElement *()> make)
{
    m_desktopSink = std::move(make);
    if (!m_pipeline->isMade())
        m_pipeline = newPipeline();
}

std::function<GstElement *()> GstEngine::desktopSinkMaker() const
{
    if (m_outputDevice.isEmpty())
        return m_desktopSink;
    return [device = m_outputDevice, fallback = m_desktopSink]() -> GstElement * {
        if (GstElement *sink = gst_element_factory_make("pulsesink", nullptr)) {
            g_object_set(sink, "device", device.constData(), nullptr);
            return sink;
        }
        return fallback ? fallback() : gst_element_factory_make("autoaudiosink", nullptr);
    };
}

void GstEngine::setOutputDevice(const QByteArray &name, Switch when)
{
    if (name == m_outputDevice)
        return;
    m_outputDevice = name;
    if (m_output != Output::Automatic)
        return;
    // A pipeline not made yet makes its sink with it; it may be about to (the first play).
    m_pipeline->setDesktopSink(desktopSinkMaker());
    if (!m_pipeline->isMade())
        return;
    // Playing silently: the look for the output tries the new one.
    m_sinkOutdated = !m_silentFallback;
    if (when == Switch::Now && m_state != State::Stopped && !m_silentFallback)
        switchOutputNow();
}

void GstEngine::switchOutputNow()
{
    m_sinkOutdated = false;
    const qint64 at = position();
    if (!m_pipeline->setState(GST_STATE_NULL)) {
        goOnSilently(at);
        return;
    }
    m_pipeline->replaceSink();
    if (m_state == State::Stopped)
        return;
    m_started = false;
    reopenAt(at);
}

std::unique_ptr<GstSongPipeline> GstEngine::newPipeline() const
{
    auto pipeline =
        std::make_unique<GstSongPipeline>(GstSongPipeline::Output(int(m_output)), m_clock, desktopSinkMaker());
    pipeline->useDesktopOutput(!m_outputLost);
    return pipeline;
}

void GstEngine::abandonPipeline()
{
    qCInfo(lcEngine) << "the sound output is stuck or gone: playing silently until it is back";
    ++m_halts; // a failure held back was the old pipeline's
    m_arrival.stop();
    m_outputLost = true;
    GstSongPipeline::abandon(std::exchange(m_pipeline, newPipeline()));
    m_silentFallback = true;
    m_outputRetry.start();
}

void GstEngine::goOnSilently(qint64 at)
{
    abandonPipeline();
    if (m_state == State::Stopped)
        return;
    if (m_state == State::Paused) {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).pause();
    }
    reopenAt(at);
    if (m_state != State::Stopped && !std::exchange(m_toldSilent, true))
        emit noSoundOutput();
}

bool GstEngine::ensurePipeline()
{
    if (m_pipeline->isMade())
        return true;
    if (!startGStreamer() || !m_pipeline->make(m_reader, m_preampDb, &GstEngine::onBusMessage, this))
        return false;
    g_object_set(m_pipeline->playbin(), "volume", m_volume, nullptr);
    return true;
}

void GstEngine::setFile(const QByteArray &path, SongOrder order)
{
    stop();
    ++m_opening;
    m_file = path;
    m_order = order;
}

void GstEngine::resetOpening()
{
    m_duration = 0;
    m_started = false;
    m_heard = false;
    m_missingAudioDecoder = m_missingOtherDecoder = false;
    m_picture.clear();
    if (!m_tags.isEmpty()) {
        m_tags.clear();
        emit tagsChanged();
    }
}

void GstEngine::showFacts(const SongRecord &record)
{
    m_tags = record.facts.tags;
    m_picture = record.facts.picture;
    if (!m_tags.isEmpty() || !m_picture.isEmpty())
        emit tagsChanged();
}

std::shared_ptr<SongRecord> GstEngine::openRecord(QString *reason) const
{
    UpcomingSong song;
    song.path = m_file;
    song.order = m_order;
    auto record = std::make_shared<SongRecord>(SongRecord{SongFile::open(m_file, reason), song, {}, 0, 0});
    if (!record->file.isOpen())
        return nullptr;
    if (m_reader)
        record->facts = m_reader->read(record->file.fd(), song);
    if (!record->facts.refusal.isEmpty()) {
        *reason = record->facts.refusal;
        return nullptr;
    }
    return record;
}

void GstEngine::play()
{
    if (m_state == State::Playing || m_file.isEmpty())
        return;
    if (m_state == State::Paused) {
        const qint64 at = position();
        // Held for a seek: it plays once prerolled there (onPrerolled()).
        const bool answered = m_heldForSeek || m_pipeline->setState(GST_STATE_PLAYING);
        {
            Locked locked = m_pipeline->lock();
            m_pipeline->timeline(locked).resume();
        }
        scheduleArrival(); // a song read ahead is still due when its sound is
        setState(State::Playing);
        if (!answered)
            goOnSilently(at);
        return;
    }
    const quint64 opening = ++m_opening;
    m_release.stop();
    if (std::exchange(m_pipelineOutdated, false) && m_pipeline->isMade())
        GstSongPipeline::release(std::exchange(m_pipeline, newPipeline()));
    QString reason;
    std::shared_ptr<SongRecord> record = openRecord(&reason);
    if (!record) {
        fail(reason);
        return;
    }
    resetOpening();
    showFacts(*record);
    m_retriedWithLater = false;
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).open();
    }
    setState(State::Playing);
    // From the event loop, so what follows (setSequence()) is known before
    // the song can be read to its end; and the first start of a run may
    // still be under way on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this, opening, record] {
            whenGStreamerStarted(this, [this, opening, record](bool) {
                if (opening == m_opening && m_state != State::Stopped)
                    openSong(record);
            });
        },
        Qt::QueuedConnection);
}

void GstEngine::openSong(std::shared_ptr<SongRecord> record)
{
    if (!ensurePipeline()) {
        fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
        return;
    }
    if (m_silentFallback && !m_outputLost) {
        // Played silently last time: the sound server may be back.
        if (m_pipeline->setState(GST_STATE_NULL)) {
            m_pipeline->replaceSink();
            m_silentFallback = false;
            m_outputRetry.stop();
        } else {
            abandonPipeline();
            if (!ensurePipeline()) {
                fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
                return;
            }
        }
    }
    if (m_sinkOutdated && !m_silentFallback) {
        // Another output was chosen, or the chosen one came back, since the last song.
        m_sinkOutdated = false;
        if (m_pipeline->setState(GST_STATE_NULL)) {
            m_pipeline->replaceSink();
        } else {
            abandonPipeline();
            if (!ensurePipeline()) {
                fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
                return;
            }
        }
    }
    readPluginsWantedBy(m_file);
    m_toldSilent = false;
    m_lastPosition = 0;
    m_openingSampleSeen = false;
    m_playingSong = m_pipeline->songsAtSink() + 1; // the sink is flushed: the opening's sound comes next
    m_pipeline->handOpening(std::move(*record));
    if (const qint64 at = std::exchange(m_startAt, 0); at > 0) {
        // Held paused until prerolled, sought there, and played once
        // prerolled again (onPrerolled()): nothing before it is heard.
        m_seekWhenPrerolled = at;
        m_heldAt = at;
        m_heldForSeek = true;
        if (!m_pipeline->setState(GST_STATE_PAUSED)) {
            releaseHold();
            goOnSilently(at);
        }
        return;
    }
    // A refusal here is told on the bus, with its reason, and reported from there.
    if (!m_pipeline->setState(m_state == State::Paused ? GST_STATE_PAUSED : GST_STATE_PLAYING))
        goOnSilently(0);
}

void GstEngine::onPrerolled()
{
    if (!m_heldForSeek)
        return;
    if (const qint64 at = std::exchange(m_seekWhenPrerolled, 0); at > 0) {
        // Shared: a call that outlives its bound still runs, later.
        auto sought = std::make_shared<bool>(false);
        if (!m_pipeline->call([at, sought](GstElement *playbin) { *sought = seekTo(playbin, at); })) {
            releaseHold();
            goOnSilently(at);
            return;
        }
        if (*sought)
            return; // prerolled again there: the next call
        qCWarning(lcEngine).noquote() << QString::fromLocal8Bit(m_file) << "cannot be sought to" << at
                                      << "ms; it begins at its start";
    }
    // Prerolled where it begins: played now, unless paused meanwhile (a
    // play since has played it already).
    releaseHold();
    if (m_state == State::Playing && !m_pipeline->setState(GST_STATE_PLAYING))
        goOnSilently(position());
}

void GstEngine::releaseHold()
{
    m_heldForSeek = false;
    m_seekWhenPrerolled = 0;
    m_heldAt = 0;
}

void GstEngine::pause()
{
    if (m_state != State::Playing)
        return;
    // Not yet handed to playbin: the opening starts paused.
    const qint64 at = position();
    const bool answered = m_pipeline->setState(GST_STATE_PAUSED);
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).pause();
    }
    m_arrival.stop();
    setState(State::Paused);
    if (!answered)
        goOnSilently(at);
}

void GstEngine::stop()
{
    halt(false);
}

void GstEngine::halt(bool releaseOutput)
{
    // Ready, not down to nothing: playbin rebuilds its audio chain at each
    // start from nothing and keeps the old one. The sound device is let go
    // once the player has stayed stopped a while. After an error, down to
    // nothing: a decoder's thread may still be failing, and only that joins
    // it before the next song.
    m_startAt = 0;
    releaseHold();
    resetPipeline(releaseOutput);
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).resume();
        m_pipeline->timeline(locked).open();
    }
    if (m_pipeline->isMade())
        m_release.start();
    if (!m_outputLost)
        m_outputRetry.stop(); // else the look goes on: the next song is heard once the output is back
    m_duration = 0;
    setState(State::Stopped);
}

bool GstEngine::resetPipeline(bool releaseOutput)
{
    ++m_halts;
    const bool answered = m_pipeline->reset(releaseOutput ? GST_STATE_NULL : GST_STATE_READY);
    if (!answered)
        abandonPipeline();
    m_arrival.stop();
    return answered;
}

void GstEngine::reopenAt(qint64 ms)
{
    // The next song is read ahead already, past this one's end: this one is
    // opened again where it is to go on, and what follows is read again.
    QString reason;
    std::shared_ptr<SongRecord> record = openRecord(&reason);
    if (!record) {
        fail(reason);
        return;
    }
    if (!resetPipeline(false)) {
        goOnSilently(ms);
        return;
    }
    if (!ensurePipeline()) {
        fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
        return;
    }
    record->lengthMs = m_duration;
    m_openingSampleSeen = false;
    m_playingSong = m_pipeline->songsAtSink() + 1;
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).reopen();
    }
    m_pipeline->handOpening(std::move(*record));
    const bool playing = m_state == State::Playing;
    const bool answered = m_pipeline->call([ms, playing](GstElement *playbin) {
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        gst_element_get_state(playbin, nullptr, nullptr, ReopenWait); // prerolled, so the seek takes
        seekTo(playbin, ms);
        if (playing)
            gst_element_set_state(playbin, GST_STATE_PLAYING);
    });
    if (!answered)
        goOnSilently(ms);
}

void GstEngine::setState(State next)
{
    if (m_state == next)
        return;
    m_state = next;
    if (m_state == State::Playing && !m_heard)
        m_heardCheck.start();
    else
        m_heardCheck.stop();
    emit stateChanged(m_state);
}

void GstEngine::checkHeard(qint64 position)
{
    if (m_heard || position < HeardMs)
        return;
    m_heard = true;
    m_heardCheck.stop();
    emit heard();
}

void GstEngine::fail(const QString &message)
{
    qCInfo(lcEngine).noquote() << "cannot open" << QString::fromLocal8Bit(m_file) << ":" << message;
    stop();
    // Never from inside play(): the caller's handler runs to its end first.
    // By then another file may have been opened; this error is not its own.
    QMetaObject::invokeMethod(
        this,
        [this, message, failed = m_opening] {
            if (failed == m_opening)
                emit error(message);
        },
        Qt::QueuedConnection);
}

// What follows

void GstEngine::setSequence(const SongSequence &songs)
{
    qsizetype wanted = 0;
    qsizetype readAhead = 0;
    {
        Locked locked = m_pipeline->lock();
        wanted = m_pipeline->timeline(locked).setPlan(songs);
        readAhead = m_pipeline->timeline(locked).readAhead().size();
    }
    // What of a stale song has not reached the sink yet never does; what has
    // is cut when its first sample is due.
    if (wanted < readAhead)
        m_pipeline->silenceAbove(m_playingSong + quint64(wanted));
    // The next song's decoder is in memory before it is read ahead.
    if (!songs.isEmpty())
        readPluginsWantedAhead(songs.at(0).path);
}

void GstEngine::scheduleArrival()
{
    qint64 ms = -1;
    {
        Locked locked = m_pipeline->lock();
        ms = m_pipeline->timeline(locked).msUntilDue();
    }
    if (ms >= 0)
        m_arrival.start(int(ms));
}

bool GstEngine::arriveSongs(bool onlyWhenDue)
{
    for (;;) {
        std::optional<SongTimeline::Arrival> next;
        {
            Locked locked = m_pipeline->lock();
            next = m_pipeline->timeline(locked).arrive(onlyWhenDue);
        }
        if (!next)
            return true;
        if (!next->wanted) {
            // Nothing of it is heard: the playing song ends here.
            halt(false);
            emit endOfStream();
            return false;
        }
        // What the change set off may have stopped or started anew already.
        const quint64 stops = m_halts;
        startArrived(next->taken.song);
        if (stops != m_halts)
            return false;
    }
}

void GstEngine::startArrived(const UpcomingSong &song)
{
    // The song before has played to its end, however long after the last look.
    checkHeard(m_duration);
    std::optional<SongRecord> done; // the song before is read no more
    QByteArray uri;
    {
        Locked locked = m_pipeline->lock();
        std::deque<SongRecord> &records = m_pipeline->records(locked);
        if (records.size() > 1) {
            done.emplace(std::move(records.front()));
            records.pop_front();
        }
        const SongRecord &playing = records.front();
        m_duration = playing.lengthMs;
        m_tags = playing.facts.tags;
        m_picture = playing.facts.picture;
        uri = playing.file.uri();
    }
    m_file = song.path;
    m_order = song.order;
    ++m_opening;
    ++m_playingSong;
    m_lastPosition = 0;
    // Its decoder had not told its length when its sound arrived.
    if (m_duration == 0)
        m_duration = m_pipeline->lengthOf(uri);
    m_heard = false;
    m_missingAudioDecoder = m_missingOtherDecoder = false;
    m_heardCheck.start();
    emit nextStarted(song);
    emit tagsChanged();
    emit durationChanged(m_duration);
    // Followed with no gap on the output before: it goes on on the one it is to play on. The
    // default needs no switch: the server moved the sound there when the chosen one went.
    if (m_sinkOutdated && !m_outputDevice.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, opening = m_opening] {
                if (opening == m_opening && m_sinkOutdated && m_state != State::Stopped)
                    switchOutputNow();
            },
            Qt::QueuedConnection);
    }
}

// What the player shows

qint64 GstEngine::queriedPosition() const
{
    return m_state == State::Stopped ? 0 : m_pipeline->queriedPosition();
}

qint64 GstEngine::position() const
{
    // A start held for its seek is where it is going.
    if (m_startAt > 0)
        return m_startAt;
    if (m_heldForSeek)
        return m_heldAt;
    {
        Locked locked = m_pipeline->lock();
        const SongTimeline &timeline = m_pipeline->timeline(locked);
        if (timeline.estimatesPosition())
            return timeline.estimatedPosition(m_duration);
    }
    const qint64 at = queriedPosition();
    if (at > 0)
        m_lastPosition = at;
    return at;
}

void GstEngine::seek(qint64 ms)
{
    if (m_state == State::Stopped)
        return;
    if (!m_pipeline->hasSong()) {
        // Played but not opened yet (a start that resumes): it opens there.
        m_startAt = ms;
        return;
    }
    if (m_heldForSeek) {
        // Opened, and held for the seek asked before: this one instead,
        // once what is under way has prerolled.
        m_heldAt = ms;
        m_seekWhenPrerolled = qMax<qint64>(ms, 1);
        return;
    }
    bool readAhead = false;
    {
        Locked locked = m_pipeline->lock();
        readAhead = !m_pipeline->timeline(locked).readAhead().isEmpty();
    }
    if (readAhead)
        reopenAt(ms);
    else if (!m_pipeline->call([ms](GstElement *playbin) { seekTo(playbin, ms); }))
        goOnSilently(ms);
}

void GstEngine::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_pipeline->isMade())
        g_object_set(m_pipeline->playbin(), "volume", m_volume, nullptr);
}

QByteArray GstEngine::captured() const
{
    return m_pipeline->captured();
}

int GstEngine::capturedRate() const
{
    return m_pipeline->capturedRate();
}
