// SPDX-License-Identifier: GPL-3.0-or-later
// What the pipeline tells the engine on its bus, on the main thread:
// GStreamer's own messages and those of its streaming threads (the thread
// model is written in gstsongpipeline.h).
#include "playback/gstengine.h"

#include "playback/gstsongpipeline.h"
#include "playback/gststartup.h"

#include <QCoreApplication>

#include <thread>
#include <utility>

namespace {

// How often a failure held back looks again whether the end before it has played.
constexpr qint64 MinErrorWaitMs = 20;

} // namespace

int GstEngine::onBusMessage(GstBus *, GstMessage *message, void *self)
{
    auto *engine = static_cast<GstEngine *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: engine->onEndOfStream(); break;
    case GST_MESSAGE_ERROR: engine->onError(message); break;
    case GST_MESSAGE_STATE_CHANGED: engine->onStateChanged(message); break;
    case GST_MESSAGE_ELEMENT: engine->onElementMessage(message); break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE:
        if (engine->m_state != State::Stopped) {
            engine->learnLengths();
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE)
                engine->onPrerolled();
        }
        break;
    case GST_MESSAGE_APPLICATION: engine->onApplicationMessage(message); break;
    default: break;
    }
    return G_SOURCE_CONTINUE;
}

void GstEngine::onApplicationMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (m_state == State::Stopped || !s)
        return;
    if (gst_structure_has_name(s, QueueTakenMessage)) {
        const qint64 at = queriedPosition();
        {
            Locked locked = m_pipeline->lock();
            m_pipeline->timeline(locked).noticeTaken(at);
        }
        emit songTaken();
    } else if (gst_structure_has_name(s, FirstSampleMessage)) {
        guint64 at = 0;
        if (gst_structure_get_uint64(s, "running-time", &at))
            onFirstSample(qint64(at));
    }
}

void GstEngine::onFirstSample(qint64 runningTimeNs)
{
    // A song read at once is taken before its own first sample reaches the
    // sink; by then its decoder knows its length.
    if (!std::exchange(m_openingSampleSeen, true)) {
        learnLengths();
        return;
    }
    // Heard when the pipeline's clock reaches its running time.
    GstElement *playbin = m_pipeline->playbin();
    qint64 nowNs = runningTimeNs;
    if (m_state == State::Paused) {
        nowNs = qint64(gst_element_get_start_time(playbin)); // where the pause holds it
    } else if (GstClock *pipelineClock = gst_element_get_clock(playbin)) {
        nowNs = qint64(gst_clock_get_time(pipelineClock)) - qint64(gst_element_get_base_time(playbin));
        gst_object_unref(pipelineClock);
    }
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).firstSampleDue(qMax<qint64>(0, runningTimeNs - nowNs) / GST_MSECOND);
    }
    learnLengths();
    scheduleArrival();
}

void GstEngine::onEndOfStream()
{
    if (m_state == State::Stopped)
        return;
    // Songs shorter than the sink's buffer: their starts were due before this end.
    if (!arriveSongs(false))
        return;
    // A song shorter than a tick of the check is still heard when its end is far enough in.
    if (const qint64 end = m_pipeline->queriedPosition(); end > 0)
        checkHeard(end);
    halt(false);
    emit endOfStream();
}

void GstEngine::onError(GstMessage *message)
{
    if (m_state == State::Stopped)
        return;
    // The output failing is the playing song's failure, whatever was read ahead.
    GstElement *sink = m_pipeline->sink();
    if (sink && (GST_MESSAGE_SRC(message) == GST_OBJECT(sink)
                 || gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink)))) {
        if (outputWentAway(message)) {
            // Not the song's failure: it goes on silently from where it was.
            const qint64 at = position();
            goOnSilently(at > 0 ? at : m_lastPosition);
            return;
        }
        reportError(message);
        return;
    }
    failWhenPlayedOut(message, -1);
}

bool GstEngine::outputWentAway(GstMessage *message) const
{
    if (m_output != Output::Automatic || !m_pipeline->usesDesktopOutput())
        return false;
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    // A sound server that is gone: pulsesink tells it as a resource it cannot use.
    const bool gone = err && err->domain == GST_RESOURCE_ERROR;
    if (gone)
        qCInfo(lcEngine).noquote() << "the sound output went away:" << err->message << "|" << (debug ? debug : "");
    g_clear_error(&err);
    g_free(debug);
    return gone;
}

void GstEngine::failWhenPlayedOut(GstMessage *message, qint64 before)
{
    // A song read ahead fails as soon as it is read, while the one before may
    // still have its end in the sink: that end plays first, as it would
    // have before the next song was opened.
    const qint64 at = queriedPosition();
    if (m_duration == 0)
        learnLengths();
    qint64 left = 0;
    {
        Locked locked = m_pipeline->lock();
        SongTimeline &timeline = m_pipeline->timeline(locked);
        timeline.noticeTaken(at); // when the failure came before the take was told
        left = timeline.msBeforeErrorIsTold(m_duration, at, before);
    }
    if (left > 0) {
        gst_message_ref(message);
        QTimer::singleShot(int(qMax(left, MinErrorWaitMs)), this, [this, message, at, stops = m_halts] {
            if (stops == m_halts && m_state != State::Stopped) // nothing stopped it meanwhile
                failWhenPlayedOut(message, at);
            gst_message_unref(message);
        });
        return;
    }
    // Most likely the newest song read ahead's: it is told as that song's failure.
    if (arriveSongs(false))
        reportError(message);
}

// A song that found no decoder may want one of the plugins read in only
// when wanted: read, it starts again from its beginning.
bool GstEngine::retryWithLaterPlugins(const GError *err)
{
    const bool wanted = m_decoderWanted || g_error_matches(err, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN)
        || g_error_matches(err, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND);
    if (!wanted || m_retriedWithLater || !loadLaterPlugins())
        return false;
    m_decoderWanted = false;
    QString reason;
    std::shared_ptr<SongRecord> record = openRecord(&reason);
    if (!record)
        return false;
    resetPipeline(true);
    resetOpening();
    showFacts(*record);
    m_retriedWithLater = true;
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).reopen(); // what follows it stays as it was told
    }
    openSong(record);
    return true;
}

void GstEngine::reportError(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    if (retryWithLaterPlugins(err)) {
        g_clear_error(&err);
        g_free(debug);
        return;
    }
    if (err)
        qCInfo(lcEngine).noquote() << "error in" << QString::fromLocal8Bit(m_file) << "from"
                                   << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                                   << g_quark_to_string(err->domain) << "code" << err->code << ":" << err->message
                                   << "| debug:" << (debug ? debug : "");
    QString text = err ? describeFailure(err)
                       : QCoreApplication::translate("SongFile", "The file cannot be played.");
    // A picture or a video without sound finds no decoder only because
    // the player keeps none for them.
    if (m_missingOtherDecoder && !m_missingAudioDecoder)
        text = notAudio();
    g_clear_error(&err);
    g_free(debug);
    halt(true);
    emit error(text);
}

void GstEngine::retryOutput()
{
    if ((m_state == State::Stopped && !m_outputLost) || !m_silentFallback) {
        m_outputRetry.stop();
        return;
    }
    if (m_lookingForOutput)
        return; // the last look has not come back: the sound server may not answer
    m_lookingForOutput = true;
    // On a thread of its own: a sound server that does not answer holds the
    // look, never the window.
    std::thread([alive = m_alive, make = desktopSinkMaker()] {
        const bool opens = desktopOutputOpens(make);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, opens] {
                if (*alive)
                    (*alive)->outputLooked(opens);
            },
            Qt::QueuedConnection);
    }).detach();
}

void GstEngine::outputLooked(bool opens)
{
    m_lookingForOutput = false;
    if (!opens || !m_silentFallback || (m_state == State::Stopped && !m_outputLost))
        return;
    const qint64 at = position();
    if (!m_pipeline->setState(GST_STATE_NULL)) {
        goOnSilently(at);
        return;
    }
    m_outputLost = false;
    m_pipeline->useDesktopOutput(true);
    m_pipeline->replaceSink();
    m_silentFallback = false;
    m_outputRetry.stop();
    if (m_state == State::Stopped)
        return; // the next song opens on it
    m_started = false;
    m_toldSilent = false;
    reopenAt(at);
    if (!m_outputLost) // it may have stopped answering again meanwhile
        emit soundOutputFound();
}

void GstEngine::onStateChanged(GstMessage *message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline->playbin()) || m_started || m_state != State::Playing)
        return;
    GstState newState = GST_STATE_NULL;
    gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
    if (newState != GST_STATE_PLAYING)
        return;
    m_started = true;
    emit playing();
    if (m_output == Output::Automatic && (m_outputLost || outputFellBack(m_pipeline->sink()))) {
        // Nothing is read ahead: each song tries the desktop's output again
        // (one that stopped answering: once the look finds it), and so does
        // a look every few seconds while this one plays.
        m_silentFallback = true;
        m_pipeline->setPlaysSilently(true);
        m_outputRetry.start();
        if (!std::exchange(m_toldSilent, true))
            emit noSoundOutput();
    }
}

void GstEngine::onElementMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return;
    GstCaps *caps = nullptr;
    if (g_strcmp0(gst_structure_get_string(s, "type"), "decoder") != 0
        || !gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
        return;
    gchar *wanted = gst_caps_to_string(caps);
    qCInfo(lcEngine).noquote() << "no decoder for" << wanted << "in" << QString::fromLocal8Bit(m_file);
    g_free(wanted);
    m_decoderWanted = true;
    const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
        m_missingAudioDecoder = true;
    else
        m_missingOtherDecoder = true;
    gst_caps_unref(caps);
}

void GstEngine::learnLengths()
{
    // Each song's own decoder answers: the pipeline as a whole may answer for
    // a song read ahead.
    QList<QByteArray> uris;
    qint64 known = 0;
    {
        Locked locked = m_pipeline->lock();
        for (const SongRecord &record : m_pipeline->records(locked))
            uris << record.file.uri();
        if (!uris.isEmpty())
            known = m_pipeline->records(locked).front().lengthMs;
    }
    if (uris.isEmpty())
        return;
    // Its source may be gone already: it was read to its end.
    if (const qint64 ms = known > 0 ? known : m_pipeline->lengthOf(uris.first()); ms > 0 && ms != m_duration) {
        m_duration = ms;
        emit durationChanged(m_duration);
    }
    for (qsizetype k = 1; k < uris.size(); ++k) {
        const qint64 ms = m_pipeline->lengthOf(uris[k]);
        Locked locked = m_pipeline->lock();
        std::deque<SongRecord> &records = m_pipeline->records(locked);
        if (ms > 0 && qsizetype(records.size()) > k)
            records[size_t(k)].lengthMs = ms;
    }
}
