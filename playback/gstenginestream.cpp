// SPDX-License-Identifier: GPL-3.0-or-later
// A stream as the engine plays it, on the main thread: its connection, its
// buffer, what it names itself, its failures and its way back after a break
// (the thread model is written in gstsongpipeline.h). Nothing here waits on
// the network: GStreamer's threads and GLib's resolver do, and tell back.
#include "playback/gstengine.h"

#include "playback/gstsongpipeline.h"
#include "playback/gststartup.h"
#include "playback/streamaddress.h"
#include "playback/streamtitle.h"

#include <QCoreApplication>
#include <QUrl>

#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace {

// What of a server's answer is looked at: longer values are cut.
constexpr qsizetype MaxLocationBytes = 4096;

QByteArray headerValue(const GstStructure *headers, const char *name)
{
    // Header names come as the server spelled them.
    for (int i = 0; headers && i < gst_structure_n_fields(headers); ++i) {
        const gchar *field = gst_structure_nth_field_name(headers, i);
        if (g_ascii_strcasecmp(field, name) != 0)
            continue;
        const GValue *value = gst_structure_get_value(headers, field);
        if (G_VALUE_HOLDS_STRING(value))
            return QByteArray(g_value_get_string(value)).left(MaxLocationBytes);
        if (GST_VALUE_HOLDS_ARRAY(value) && gst_value_array_get_size(value) > 0) {
            const GValue *first = gst_value_array_get_value(value, 0);
            if (G_VALUE_HOLDS_STRING(first))
                return QByteArray(g_value_get_string(first)).left(MaxLocationBytes);
        }
    }
    return {};
}

} // namespace

std::shared_ptr<SongRecord> GstEngine::streamRecord() const
{
    // No file to open and nothing to read of it: a stream is never checked
    // or measured and plays at the gain of a song with no tags.
    UpcomingSong song;
    song.path = m_file;
    song.order = m_order;
    auto record = std::make_shared<SongRecord>();
    record->song = song;
    record->url = m_stream.url;
    return record;
}

QByteArray GstEngine::loggedName() const
{
    return isStream() ? withoutUserInfo(m_file) : m_file;
}

void GstEngine::connectStream()
{
    m_streamRetry.stop();
    if (!resetPipeline(false))
        qCInfo(lcEngine) << "the stream's old pipeline is left behind";
    if (!ensurePipeline()) {
        fail(QCoreApplication::translate("GstEngine", "The audio system (GStreamer playbin) is not available."));
        return;
    }
    m_stream.forgetAnswer();
    setBuffering(-1);
    m_openingSampleSeen = false;
    m_playingSong = m_pipeline->songsAtSink() + 1;
    {
        Locked locked = m_pipeline->lock();
        m_pipeline->timeline(locked).open();
    }
    m_pipeline->handOpening(std::move(*streamRecord()));
    m_streamAnswer.start();
    if (!m_pipeline->setState(m_state == State::Paused ? GST_STATE_PAUSED : GST_STATE_PLAYING))
        goOnSilently(0);
}

void GstEngine::pauseStream()
{
    // A live stream cannot wait: the connection is let go, and Play
    // connects again and plays from then.
    m_stream.elapsedBeforeMs = position();
    endStreamTries();
    resetPipeline(false);
    setState(State::Paused);
}

void GstEngine::endStreamTries()
{
    m_streamAnswer.stop();
    m_streamRetry.stop();
    m_stream.retries.end();
    setReconnecting(false);
    setBuffering(-1);
}

void GstEngine::setBuffering(int percent)
{
    if (m_stream.buffering == percent)
        return;
    m_stream.buffering = percent;
    emit bufferingChanged(percent);
}

void GstEngine::setReconnecting(bool reconnecting)
{
    if (m_stream.reconnecting == reconnecting)
        return;
    m_stream.reconnecting = reconnecting;
    emit reconnectingChanged(reconnecting);
}

void GstEngine::onBuffering(GstMessage *message)
{
    if (!isStream() || m_state == State::Stopped || m_stream.reconnecting || m_stream.filled)
        return;
    gint percent = 100;
    gst_message_parse_buffering(message, &percent);
    qCDebug(lcEngine) << "buffering" << percent << "% from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
    // As GStreamer asks of a network stream: paused while its buffer first
    // fills, playing once it is full. After that its level falls at once,
    // as the decoders take what it holds, and that is no reason to stop: a
    // station that stops sending is a break, tried again.
    const bool filling = percent < 100;
    m_stream.filled = !filling;
    const bool wasFilling = m_stream.buffering >= 0;
    setBuffering(filling ? percent : -1);
    if (filling == wasFilling || m_state != State::Playing)
        return;
    const qint64 at = position();
    if (!m_pipeline->setState(filling ? GST_STATE_PAUSED : GST_STATE_PLAYING))
        goOnSilently(at);
}

void GstEngine::onStreamTags(GstMessage *message)
{
    // What reaches the sink, once, as it is heard; other elements tell the same.
    GstElement *sink = m_pipeline->sink();
    if (!isStream() || m_state == State::Stopped || !sink
        || (GST_MESSAGE_SRC(message) != GST_OBJECT(sink)
            && !gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(sink))))
        return;
    GstTagList *list = nullptr;
    gst_message_parse_tag(message, &list);
    if (!list)
        return;
    gchar *text = nullptr;
    if (gst_tag_list_get_string(list, GST_TAG_ORGANIZATION, &text))
        m_stream.station = StreamText::cleaned(QString::fromUtf8(text));
    g_clear_pointer(&text, g_free);
    if (gst_tag_list_get_string(list, GST_TAG_TITLE, &text))
        m_stream.title = StreamText::cleaned(QString::fromUtf8(text));
    g_free(text);
    gst_tag_list_unref(list);
    const QMap<QString, QString> tags = StreamText::tags(m_stream.station, m_stream.title);
    if (tags == m_tags)
        return;
    m_tags = tags;
    emit tagsChanged();
}

void GstEngine::onStreamHeaders(const GstStructure *headers)
{
    guint status = 0;
    gst_structure_get_uint(headers, "http-status-code", &status);
    m_stream.httpStatus = int(status);
    const GstStructure *response = nullptr;
    if (const GValue *value = gst_structure_get_value(headers, "response-headers");
        value && GST_VALUE_HOLDS_STRUCTURE(value))
        response = gst_value_get_structure(value);
    m_stream.location = headerValue(response, "Location");
    // The station's name, before any sound: the sink tells it again later.
    if (const QByteArray name = headerValue(response, "icy-name"); !name.isEmpty()) {
        m_stream.station = StreamText::cleaned(QString::fromUtf8(name));
        if (const QMap<QString, QString> tags = StreamText::tags(m_stream.station, m_stream.title); tags != m_tags) {
            m_tags = tags;
            emit tagsChanged();
        }
    }
}

void GstEngine::onStreamError(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    const GstStructure *details = nullptr;
    gst_message_parse_error_details(message, &details);
    guint status = 0;
    if (!details || !gst_structure_get_uint(details, "http-status-code", &status))
        status = guint(qMax(0, m_stream.httpStatus));
    qCInfo(lcEngine).noquote() << "stream error in" << QString::fromUtf8(withoutUserInfo(m_stream.url)) << "from"
                               << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                               << (err ? g_quark_to_string(err->domain) : "") << "code" << (err ? err->code : 0)
                               << "HTTP" << status << ":" << (err ? err->message : "") << "| debug:"
                               << withoutUserInfo(QString::fromUtf8(debug ? debug : ""), m_stream.url);
    g_clear_error(&err);
    g_free(debug);
    if (status >= 300 && status < 400) {
        followRedirect();
        return;
    }
    // Gone for good: no try brings it back.
    if (status == 404 || status == 410) {
        failStream(StreamFailure::HttpStatus, int(status));
        return;
    }
    if (m_stream.played) {
        streamBroke();
        return;
    }
    if (status >= 400)
        failStream(StreamFailure::HttpStatus, int(status));
    else if (m_stream.certificateRefused)
        failStream(StreamFailure::BadCertificate);
    else if (status >= 200) // it answered, with nothing that plays
        failStream(StreamFailure::NoSound);
    else
        lookUpStreamHost();
}

void GstEngine::onStreamSounded()
{
    m_streamAnswer.stop();
    if (m_stream.reconnecting) {
        qCInfo(lcEngine).noquote() << "the stream" << QString::fromUtf8(withoutUserInfo(m_stream.url)) << "is back";
        m_stream.retries.end();
        setReconnecting(false);
    }
}

void GstEngine::streamBroke()
{
    if (!m_stream.reconnecting) {
        m_stream.elapsedBeforeMs = position();
        m_stream.retries.begin();
        qCInfo(lcEngine).noquote() << "the stream" << QString::fromUtf8(withoutUserInfo(m_stream.url))
                                   << "broke: trying again";
        setReconnecting(true);
    } else {
        m_stream.retries.tryFailed();
    }
    m_streamAnswer.stop();
    resetPipeline(false); // the connection is let go between tries
    setBuffering(-1);
    const std::optional<qint64> wait = m_stream.retries.msUntilNextTry();
    if (!wait) {
        failStream(StreamFailure::GaveUp);
        return;
    }
    m_streamRetry.start(int(*wait));
}

void GstEngine::followRedirect()
{
    const std::optional<QByteArray> target = redirectTarget(m_stream.url, m_stream.location);
    if (!target) {
        failStream(StreamFailure::BadRedirect);
        return;
    }
    if (++m_stream.redirects > StreamRedirectLimit) {
        failStream(StreamFailure::TooManyRedirects);
        return;
    }
    m_stream.url = *target;
    connectStream();
}

namespace {

// What an asynchronous look at a station reports back to, if it still wants it.
struct StreamLook
{
    std::shared_ptr<GstEngine *> alive;
    quint64 opening;
    QByteArray url;
};

} // namespace

void GstEngine::lookUpStreamHost()
{
    // The source says only that it got no answer. Whether the name is known,
    // then whether the host takes a connection at all, tells which: off the
    // main thread, in GLib's resolver and sockets.
    resetPipeline(false);
    m_streamAnswer.stop();
    const QByteArray host = QUrl::fromEncoded(m_stream.url).host(QUrl::FullyEncoded).toUtf8();
    GResolver *resolver = g_resolver_get_default();
    g_resolver_lookup_by_name_async(
        resolver, host.constData(), nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<StreamLook> look(static_cast<StreamLook *>(data));
            GError *error = nullptr;
            GList *addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, &error);
            const bool known = addresses != nullptr;
            g_resolver_free_addresses(addresses);
            g_clear_error(&error);
            if (!known) {
                if (GstEngine *engine = *look->alive; engine && engine->streamLookWanted(look->opening))
                    engine->failStream(StreamFailure::UnknownHost);
                return;
            }
            GSocketClient *client = g_socket_client_new();
            g_socket_client_set_timeout(client, StreamAnswerMs / 1000);
            const QByteArray url = look->url;
            g_socket_client_connect_to_uri_async(
                client, url.constData(), 80, nullptr,
                [](GObject *source, GAsyncResult *result, gpointer data) {
                    std::unique_ptr<StreamLook> look(static_cast<StreamLook *>(data));
                    GSocketConnection *connection =
                        g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, nullptr);
                    const bool connects = connection != nullptr;
                    g_clear_object(&connection);
                    GstEngine *engine = *look->alive;
                    if (!engine || !engine->streamLookWanted(look->opening))
                        return;
                    const bool secure = look->url.startsWith("https://");
                    engine->failStream(!connects ? StreamFailure::Refused
                                       : secure  ? StreamFailure::SecureConnection
                                                 : StreamFailure::BadAnswer);
                },
                look.release());
            g_object_unref(client);
        },
        new StreamLook{m_alive, m_opening, m_stream.url});
    g_object_unref(resolver);
}

bool GstEngine::streamLookWanted(quint64 opening) const
{
    return opening == m_opening && m_state != State::Stopped;
}

void GstEngine::failStream(StreamFailure failure, int httpStatus)
{
    fail(streamFailureText(failure, httpStatus));
}
