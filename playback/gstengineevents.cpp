// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine says and is asked on the main thread: its state, its
// failures, and the bus messages (GStreamer's and its own streaming
// threads'). gstengine.cpp has the pipeline and the thread model.
#include "playback/gstengineprivate.h"

#include "playback/coverart.h"

#include <QCoreApplication>
#include <QUrl>
#include <utility>

namespace {

// How often a failure held back looks again whether the end before it has played.
constexpr qint64 MinErrorWaitMs = 20;

// What the decoded streams of source's decoding bin say of their length, in ns; 0 while unknown.
gint64 decodedLength(GstElement *source)
{
    GstObject *decoding = gst_object_get_parent(GST_OBJECT(source));
    if (!decoding)
        return 0;
    gint64 length = 0;
    GstIterator *pads = gst_element_iterate_src_pads(GST_ELEMENT(decoding));
    GValue item = G_VALUE_INIT;
    while (length <= 0 && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        if (!gst_pad_query_duration(GST_PAD(g_value_get_object(&item)), GST_FORMAT_TIME, &length))
            length = 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    gst_object_unref(decoding);
    return length;
}


} // namespace

GstEngine::State GstEngine::state() const
{
    return d->state;
}

qint64 GstEngine::duration() const
{
    return d->duration;
}

void GstEngine::setVolume(double volume)
{
    d->volume = qBound(0.0, volume, 1.0);
    if (d->playbin)
        g_object_set(d->playbin, "volume", d->volume, nullptr);
}

double GstEngine::volume() const
{
    return d->volume;
}

QMap<QString, QString> GstEngine::tags() const
{
    return d->tags;
}

QByteArray GstEngine::captured() const
{
    Locked locked(d->lock);
    return d->captured;
}

int GstEngine::capturedRate() const
{
    return d->output == Output::Capture ? d->rate.load() : 0;
}

void GstEngine::Private::setState(State next)
{
    if (state == next)
        return;
    state = next;
    if (state == State::Playing && !heard)
        heardCheck.start();
    else
        heardCheck.stop();
    emit q->stateChanged(state);
}

void GstEngine::Private::checkHeard(qint64 position)
{
    if (heard || position < HeardMs)
        return;
    heard = true;
    heardCheck.stop();
    emit q->heard();
}

void GstEngine::Private::fail(const QString &message)
{
    qCInfo(lcEngine).noquote() << "cannot open" << QString::fromLocal8Bit(file) << ":" << message;
    q->stop();
    // Never from inside play(): the caller's handler runs to its end first.
    // By then another file may have been opened; this error is not its own.
    QMetaObject::invokeMethod(
        q,
        [this, message, failed = opening] {
            if (failed == opening)
                emit q->error(message);
        },
        Qt::QueuedConnection);
}

int GstEngine::Private::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    auto *d = static_cast<Private *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: d->onEndOfStream(); break;
    case GST_MESSAGE_ERROR: d->onError(message); break;
    case GST_MESSAGE_STATE_CHANGED: d->onStateChanged(message); break;
    case GST_MESSAGE_TAG: d->onTags(message); break;
    case GST_MESSAGE_ELEMENT: d->onElementMessage(message); break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE: d->onDurationKnown(); break;
    case GST_MESSAGE_APPLICATION: d->onApplicationMessage(message); break;
    default: break;
    }
    return G_SOURCE_CONTINUE;
}

void GstEngine::Private::onApplicationMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (state == State::Stopped || !s)
        return;
    if (gst_structure_has_name(s, QueueTakenMessage)) {
        const qint64 at = queriedPosition();
        {
            Locked locked(lock);
            timeline.noticeTaken(at);
        }
        emit q->songTaken();
    } else if (gst_structure_has_name(s, FirstSampleMessage)) {
        guint64 at = 0;
        if (gst_structure_get_uint64(s, "running-time", &at))
            onFirstSample(qint64(at));
    }
}

qint64 GstEngine::Private::lengthOf(const QByteArray &uri) const
{
    // The pipeline as a whole answers for whichever song it reads last: a
    // song's length is asked of the decoder its own source feeds.
    if (!playbin || uri.isEmpty())
        return 0;
    gint64 length = 0;
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(playbin));
    GValue item = G_VALUE_INIT;
    bool found = false;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (GST_IS_URI_HANDLER(element) && gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) == GST_URI_SRC) {
            gchar *own = gst_uri_handler_get_uri(GST_URI_HANDLER(element));
            found = own && uri == own;
            g_free(own);
            if (found)
                length = decodedLength(element);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return length > 0 ? toMs(length) : 0;
}

void GstEngine::Private::onEndOfStream()
{
    if (state == State::Stopped)
        return;
    // Songs shorter than the sink's buffer: their starts were due before this end.
    if (!arriveSongs(false))
        return;
    // A song shorter than a tick of the check is still heard when its end is far enough in.
    gint64 end = 0;
    if (gst_element_query_position(playbin, GST_FORMAT_TIME, &end) && end > 0)
        checkHeard(toMs(end));
    halt(false);
    emit q->endOfStream();
}

void GstEngine::Private::onError(GstMessage *message)
{
    if (state == State::Stopped)
        return;
    // The output failing is the playing song's failure, whatever was read ahead.
    if (sink && (GST_MESSAGE_SRC(message) == GST_OBJECT(sink)
                 || gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink)))) {
        reportError(message);
        return;
    }
    failWhenPlayedOut(message, -1);
}

void GstEngine::Private::failWhenPlayedOut(GstMessage *message, qint64 before)
{
    // A song read ahead fails as soon as it is read, while the one before may
    // still have its end in the sink: that end plays first, as it would
    // have before the next song was opened.
    const qint64 at = queriedPosition();
    if (duration == 0)
        learnLengths();
    qint64 left = 0;
    {
        Locked locked(lock);
        timeline.noticeTaken(at); // when the failure came before the take was told
        const QList<TakenSong> &taken = timeline.readAhead();
        if (!taken.isEmpty() && taken.first().dueMs < 0)
            left = duration > 0 && at != before ? duration - at : 0; // the sink still says where it is
        else
            left = timeline.msLeftOfPlaying(duration);
    }
    if (left > 0) {
        gst_message_ref(message);
        QTimer::singleShot(int(qMax(left, MinErrorWaitMs)), q, [this, message, at, stops = halts] {
            if (stops == halts && state != State::Stopped) // nothing stopped it meanwhile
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
bool GstEngine::Private::retryWithLaterPlugins(const GError *err)
{
    const bool wanted = decoderWanted || g_error_matches(err, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN)
        || g_error_matches(err, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND);
    if (!wanted || retriedWithLater || !loadLaterPlugins())
        return false;
    decoderWanted = false;
    QString reason;
    auto song = std::make_shared<SongFile>(SongFile::open(file, &reason));
    if (!song->isOpen())
        return false;
    resetPipeline(GST_STATE_NULL);
    resetOpening();
    retriedWithLater = true;
    {
        Locked locked(lock);
        timeline.reopen(); // what follows it stays as it was told
    }
    openSong(song);
    return true;
}

void GstEngine::Private::reportError(GstMessage *message)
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
        qCInfo(lcEngine).noquote() << "error in" << QString::fromLocal8Bit(file) << "from"
                                   << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                                   << g_quark_to_string(err->domain) << "code" << err->code << ":" << err->message
                                   << "| debug:" << (debug ? debug : "");
    QString text = err ? describeFailure(err)
                       : QCoreApplication::translate("SongFile", "The file cannot be played.");
    // A picture or a video without sound finds no decoder only because
    // the player keeps none for them.
    if (missingOtherDecoder && !missingAudioDecoder)
        text = notAudio();
    g_clear_error(&err);
    g_free(debug);
    halt(true);
    emit q->error(text);
}

void GstEngine::Private::retryOutput()
{
    if (state == State::Stopped || !silentFallback) {
        outputRetry.stop();
        return;
    }
    if (!desktopOutputOpens())
        return;
    const qint64 at = q->position();
    gst_element_set_state(playbin, GST_STATE_NULL);
    installSink();
    started = false;
    reopenAt(at);
    emit q->soundOutputFound();
}

void GstEngine::Private::onStateChanged(GstMessage *message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin) || started || state != State::Playing)
        return;
    GstState newState = GST_STATE_NULL;
    gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
    if (newState != GST_STATE_PLAYING)
        return;
    started = true;
    emit q->playing();
    if (state == State::Playing && output == Output::Automatic && outputFellBack(sink)) {
        // Nothing is read ahead: each song tries the desktop's output again,
        // and so does a look every few seconds while this one plays.
        silentFallback = true;
        outputIsFallback = true;
        outputRetry.start();
        emit q->noSoundOutput();
    }
}

namespace {

// What the player shows of a song's tags; an embedded picture is kept in
// the cache and named by its URL.
QMap<QString, QString> tagsOf(const GstTagList *list, const QString &cacheFolder)
{
    QMap<QString, QString> found;
    for (const auto &[tag, key] : {std::pair{GST_TAG_TITLE, "title"}, std::pair{GST_TAG_ARTIST, "artist"},
                                   std::pair{GST_TAG_ALBUM, "album"}, std::pair{GST_TAG_ALBUM_ARTIST, "albumArtist"}}) {
        gchar *value = nullptr;
        if (gst_tag_list_get_string(list, tag, &value) && value && *value)
            found.insert(QLatin1String(key), QString::fromUtf8(value));
        g_free(value);
    }
    guint track = 0;
    if (gst_tag_list_get_uint(list, GST_TAG_TRACK_NUMBER, &track) && track > 0)
        found.insert(QStringLiteral("trackNumber"), QString::number(track));
    GstSample *picture = nullptr;
    if (gst_tag_list_get_sample(list, GST_TAG_IMAGE, &picture)
        || gst_tag_list_get_sample(list, GST_TAG_PREVIEW_IMAGE, &picture)) {
        GstBuffer *buffer = gst_sample_get_buffer(picture);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
            const QString kept =
                keepEmbeddedCover(bytes, cacheFolder.isEmpty() ? QString() : cacheFolder + QStringLiteral("/covers"));
            if (!kept.isEmpty())
                found.insert(QStringLiteral("artUrl"), QUrl::fromLocalFile(kept).toString());
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(picture);
    }
    return found;
}

} // namespace

void GstEngine::Private::onTags(GstMessage *message)
{
    if (state == State::Stopped)
        return;
    GstTagList *list = nullptr;
    gst_message_parse_tag(message, &list);
    QMap<QString, QString> found = list ? tagsOf(list, loudness.cacheFolder) : QMap<QString, QString>();
    if (list)
        gst_tag_list_unref(list);
    {
        // The tags of a song read ahead wait for its sound.
        Locked locked(lock);
        if (TakenSong *taken = timeline.newestTaken()) {
            taken->tags.insert(found);
            return;
        }
    }
    bool changed = false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        changed = changed || tags.value(it.key()) != it.value();
        tags.insert(it.key(), it.value());
    }
    if (changed)
        emit q->tagsChanged();
}

void GstEngine::Private::onElementMessage(GstMessage *message)
{
    const GstStructure *s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return;
    GstCaps *caps = nullptr;
    if (g_strcmp0(gst_structure_get_string(s, "type"), "decoder") != 0
        || !gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
        return;
    gchar *wanted = gst_caps_to_string(caps);
    qCInfo(lcEngine).noquote() << "no decoder for" << wanted << "in" << QString::fromLocal8Bit(file);
    g_free(wanted);
    decoderWanted = true;
    const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
        missingAudioDecoder = true;
    else
        missingOtherDecoder = true;
    gst_caps_unref(caps);
}

void GstEngine::Private::onDurationKnown()
{
    if (state != State::Stopped)
        learnLengths();
}

void GstEngine::Private::learnLengths()
{
    // Each song's own decoder answers: the pipeline as a whole may answer for
    // a song read ahead.
    QList<QByteArray> uris;
    {
        Locked locked(lock);
        for (const SongFile &song : files)
            uris << song.uri();
    }
    if (uris.isEmpty())
        return;
    qint64 opened = 0;
    {
        Locked locked(lock);
        opened = playingLengthMs;
    }
    // Its source may be gone already: it was read to its end.
    if (const qint64 ms = opened > 0 ? opened : lengthOf(uris.first()); ms > 0 && ms != duration) {
        duration = ms;
        emit q->durationChanged(duration);
    }
    for (qsizetype k = 1; k < uris.size(); ++k) {
        const qint64 ms = lengthOf(uris[k]);
        Locked locked(lock);
        if (TakenSong *taken = timeline.takenAt(k - 1); taken && ms > 0)
            taken->durationMs = ms;
    }
}
