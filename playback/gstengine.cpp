// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gstengine.h"

#include "playback/gststartup.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <gst/gst.h>

#include <cerrno>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GstPlayFlags of playbin: audio only, volume applied in software.
constexpr guint PlayFlagAudio = 1u << 1;
constexpr guint PlayFlagSoftVolume = 1u << 4;
constexpr int HeardCheckMs = 100;

qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds / GST_MSECOND;
}

QString describe(const GError *err)
{
    if (err->domain == GST_RESOURCE_ERROR) {
        switch (err->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return QStringLiteral("The file was not found.");
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return QStringLiteral("The file cannot be read.");
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
        case GST_RESOURCE_ERROR_FAILED:
            return QStringLiteral("No sound output is available.");
        default:
            break;
        }
    }
    if (err->domain == GST_STREAM_ERROR) {
        switch (err->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return QStringLiteral("This is not an audio file.");
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            return QStringLiteral("No decoder for this audio format is installed.");
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
            return QStringLiteral("The file is damaged or not an audio file.");
        default:
            break;
        }
    }
    if (err->domain == GST_CORE_ERROR && err->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return QStringLiteral("No decoder for this audio format is installed.");
    return QString::fromUtf8(err->message);
}

// Where GStreamer's FluidSynth decoder looks for a General MIDI sound bank.
const char *const SoundBankFolder = "/usr/share/sounds/sf2";

bool isMidi(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".mid") || lower.endsWith(".midi") || lower.endsWith(".kar");
}

bool hasSoundBank()
{
    const QDir folder(QString::fromLatin1(SoundBankFolder));
    for (const QFileInfo &bank : folder.entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.SF2")}, QDir::Files))
        if (bank.isReadable())
            return true;
    return false;
}

// PulseAudio applies the volume in its server, so a long buffer there holds
// no change back, and fed in 100 ms pieces instead of 10 ms ones the player
// wakes about a third less often. Other sinks keep their own timing: their
// volume is applied before the buffer.
constexpr gint64 PulseBufferUs = 1000000;
constexpr gint64 PulseLatencyUs = 100000;

void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "pulsesink") == 0)
        g_object_set(element, "buffer-time", PulseBufferUs, "latency-time", PulseLatencyUs, nullptr);
}

} // namespace

void GstEngine::warmUp()
{
    warmUpGStreamer();
}

QString GstEngine::unplayableReason(const QByteArray &path)
{
    // Checked on the raw bytes: the name is never re-encoded.
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("The file was not found.")
                                                   : QStringLiteral("The file cannot be read.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("This is not an audio file.");
    if (::access(path.constData(), R_OK) != 0)
        return QStringLiteral("The file cannot be read.");
    // Without a sound bank the MIDI decoder has nothing to play with.
    if (isMidi(path) && !hasSoundBank())
        return QStringLiteral("No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).");
    return QString();
}

struct GstEngine::Private
{
    Output output = Output::Automatic;
    GstElement *playbin = nullptr;
    GstElement *sink = nullptr;
    GstBus *bus = nullptr;
    QByteArray file;
    State state = State::Stopped;
    double volume = 1.0;
    qint64 duration = 0;
    bool started = false; // playing() sent for this opening
    bool heard = false;   // heard() sent for this opening
    // What this opening found no decoder for: audio, or only something else.
    bool missingAudioDecoder = false;
    bool missingOtherDecoder = false;
    QMap<QString, QString> tags;
    QTimer heardCheck;
    // Counts openings, so an error queued for one is dropped once another began.
    quint64 opening = 0;
};

GstEngine::GstEngine(Output output, QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->output = output;
    d->heardCheck.setInterval(HeardCheckMs);
    connect(&d->heardCheck, &QTimer::timeout, this, [this] { checkHeard(position()); });
}

void GstEngine::checkHeard(qint64 position)
{
    if (d->heard || position < HeardMs)
        return;
    d->heard = true;
    d->heardCheck.stop();
    emit heard();
}

GstEngine::~GstEngine()
{
    if (d->playbin) {
        gst_element_set_state(d->playbin, GST_STATE_NULL);
        gst_bus_remove_watch(d->bus);
        gst_object_unref(d->bus);
        gst_object_unref(d->playbin);
    }
}

bool GstEngine::ensurePipeline()
{
    if (d->playbin)
        return true;
    if (!startGStreamer())
        return false;
    d->playbin = gst_element_factory_make("playbin", nullptr);
    if (!d->playbin)
        return false;
    gst_object_ref_sink(d->playbin);
    g_object_set(d->playbin, "flags", PlayFlagAudio | PlayFlagSoftVolume, "volume", d->volume, nullptr);
    // Our own sink, so that a fallback to no output can be seen inside it.
    d->sink = gst_element_factory_make(d->output == Output::Silent ? "fakesink" : "autoaudiosink", nullptr);
    if (d->sink) {
        if (d->output == Output::Silent)
            g_object_set(d->sink, "sync", TRUE, nullptr);
        g_object_set(d->playbin, "audio-sink", d->sink, nullptr); // playbin takes the floating ref
    }
    g_signal_connect(d->playbin, "deep-element-added", G_CALLBACK(onElementAdded), nullptr);
    d->bus = gst_element_get_bus(d->playbin);
    gst_bus_add_watch(d->bus, &GstEngine::onBusMessage, this);
    return true;
}

void GstEngine::setFile(const QByteArray &path)
{
    stop();
    ++d->opening;
    d->file = path;
}

QByteArray GstEngine::file() const
{
    return d->file;
}

void GstEngine::resetOpening()
{
    d->duration = 0;
    d->started = false;
    d->heard = false;
    d->missingAudioDecoder = d->missingOtherDecoder = false;
    if (!d->tags.isEmpty()) {
        d->tags.clear();
        emit tagsChanged();
    }
}

void GstEngine::play()
{
    if (d->state == State::Playing || d->file.isEmpty())
        return;
    if (d->state == State::Paused) {
        gst_element_set_state(d->playbin, GST_STATE_PLAYING);
        setState(State::Playing);
        return;
    }
    ++d->opening;
    if (const QString reason = unplayableReason(d->file); !reason.isEmpty()) {
        fail(reason);
        return;
    }
    if (!ensurePipeline()) {
        fail(QStringLiteral("The audio system (GStreamer playbin) is not available."));
        return;
    }
    GError *err = nullptr;
    gchar *uri = g_filename_to_uri(d->file.constData(), nullptr, &err);
    if (!uri) {
        fail(err ? QString::fromUtf8(err->message) : QStringLiteral("The file name is not valid."));
        g_clear_error(&err);
        return;
    }
    g_object_set(d->playbin, "uri", uri, nullptr);
    g_free(uri);
    resetOpening();
    setState(State::Playing);
    // A refusal here is told on the bus, with its reason, and reported from there.
    gst_element_set_state(d->playbin, GST_STATE_PLAYING);
}

void GstEngine::pause()
{
    if (d->state != State::Playing)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    setState(State::Paused);
}

void GstEngine::stop()
{
    if (d->playbin)
        gst_element_set_state(d->playbin, GST_STATE_NULL); // also drops queued bus messages
    d->duration = 0;
    setState(State::Stopped);
}

GstEngine::State GstEngine::state() const
{
    return d->state;
}

qint64 GstEngine::position() const
{
    gint64 pos = 0;
    if (d->state == State::Stopped || !d->playbin
        || !gst_element_query_position(d->playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0;
    return toMs(pos);
}

qint64 GstEngine::duration() const
{
    return d->duration;
}

void GstEngine::seek(qint64 ms)
{
    if (d->state == State::Stopped || !d->playbin)
        return;
    gst_element_seek_simple(d->playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            qMax<qint64>(0, ms) * GST_MSECOND);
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

void GstEngine::setState(State state)
{
    if (d->state == state)
        return;
    d->state = state;
    if (state == State::Playing && !d->heard)
        d->heardCheck.start();
    else
        d->heardCheck.stop();
    emit stateChanged(state);
}

void GstEngine::fail(const QString &message)
{
    qCInfo(lcEngine).noquote() << "cannot open" << QString::fromLocal8Bit(d->file) << ":" << message;
    stop();
    // Never from inside play(): the caller's handler runs to its end first.
    // By then another file may have been opened; this error is not its own.
    const quint64 opening = d->opening;
    QMetaObject::invokeMethod(
        this,
        [this, message, opening] {
            if (opening == d->opening)
                emit error(message);
        },
        Qt::QueuedConnection);
}

bool GstEngine::fellBackToFakeSink() const
{
    // autoaudiosink puts a fakesink inside itself when no device opens.
    if (d->output != Output::Automatic || !d->sink || !GST_IS_BIN(d->sink))
        return false;
    bool fake = false;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(d->sink));
    GValue item = G_VALUE_INIT;
    while (!fake && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *factory = gst_element_get_factory(element);
        fake = factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fakesink") == 0;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

int GstEngine::onBusMessage(GstBus *, GstMessage *message, void *self)
{
    auto *engine = static_cast<GstEngine *>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: engine->onEndOfStream(); break;
    case GST_MESSAGE_ERROR: engine->onError(message); break;
    case GST_MESSAGE_STATE_CHANGED: engine->onStateChanged(message); break;
    case GST_MESSAGE_TAG: engine->onTags(message); break;
    case GST_MESSAGE_ELEMENT: engine->onElementMessage(message); break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE: engine->onDurationKnown(); break;
    default: break;
    }
    return G_SOURCE_CONTINUE;
}

void GstEngine::onEndOfStream()
{
    if (d->state == State::Stopped)
        return;
    // A song shorter than a tick of the check is still heard when its end is far enough in.
    gint64 end = 0;
    if (gst_element_query_position(d->playbin, GST_FORMAT_TIME, &end) && end > 0)
        checkHeard(toMs(end));
    stop();
    emit endOfStream();
}

void GstEngine::onError(GstMessage *message)
{
    if (d->state == State::Stopped)
        return;
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    if (err)
        qCInfo(lcEngine).noquote() << "error in" << QString::fromLocal8Bit(d->file) << "from"
                                   << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": domain"
                                   << g_quark_to_string(err->domain) << "code" << err->code << ":" << err->message
                                   << "| debug:" << (debug ? debug : "");
    QString text = err ? describe(err) : QStringLiteral("The file cannot be played.");
    // A picture or a video without sound finds no decoder only because
    // the player keeps none for them.
    if (d->missingOtherDecoder && !d->missingAudioDecoder)
        text = QStringLiteral("This is not an audio file.");
    g_clear_error(&err);
    g_free(debug);
    stop();
    emit error(text);
}

void GstEngine::onStateChanged(GstMessage *message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(d->playbin) || d->started || d->state != State::Playing)
        return;
    GstState newState = GST_STATE_NULL;
    gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
    if (newState != GST_STATE_PLAYING)
        return;
    d->started = true;
    emit playing();
    if (d->state == State::Playing && fellBackToFakeSink())
        emit noSoundOutput();
}

void GstEngine::onTags(GstMessage *message)
{
    if (d->state == State::Stopped)
        return;
    GstTagList *list = nullptr;
    gst_message_parse_tag(message, &list);
    bool changed = false;
    for (const auto &[tag, key] : {std::pair{GST_TAG_TITLE, "title"}, std::pair{GST_TAG_ARTIST, "artist"},
                                   std::pair{GST_TAG_ALBUM, "album"}}) {
        gchar *value = nullptr;
        if (list && gst_tag_list_get_string(list, tag, &value) && value && *value) {
            const QString text = QString::fromUtf8(value);
            if (d->tags.value(QLatin1String(key)) != text) {
                d->tags.insert(QLatin1String(key), text);
                changed = true;
            }
        }
        g_free(value);
    }
    if (list)
        gst_tag_list_unref(list);
    if (changed)
        emit tagsChanged();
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
    qCInfo(lcEngine).noquote() << "no decoder for" << wanted << "in" << QString::fromLocal8Bit(d->file);
    g_free(wanted);
    const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
        d->missingAudioDecoder = true;
    else
        d->missingOtherDecoder = true;
    gst_caps_unref(caps);
}

void GstEngine::onDurationKnown()
{
    gint64 len = 0;
    if (d->state == State::Stopped || !gst_element_query_duration(d->playbin, GST_FORMAT_TIME, &len) || len <= 0)
        return;
    if (toMs(len) == d->duration)
        return;
    d->duration = toMs(len);
    emit durationChanged(d->duration);
}
