#include "playback/gstengine.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <gst/gst.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GstPlayFlags of playbin: audio only, volume applied in software.
constexpr guint PlayFlagAudio = 1u << 1;
constexpr guint PlayFlagSoftVolume = 1u << 4;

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

void setRank(const char *name, guint rank)
{
    if (GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), name)) {
        gst_plugin_feature_set_rank(feature, rank);
        gst_object_unref(feature);
    }
}

void steerRanks()
{
    // libmpg123 is small; libav's MPEG audio decoders tie with it on rank and
    // would win on name, pulling its whole codec and filter stack into memory.
    setRank("mpg123audiodec", GST_RANK_PRIMARY);
    // The MIDI set brings an OpenAL output; where no ALSA or Pulse device
    // opens, trying it only loads OpenAL and sndio before the silent fallback.
    setRank("openalsink", GST_RANK_NONE);
}

// The media types an element's sink pads name, read from the caps' text, so
// that nothing is parsed for an element that goes.
std::vector<std::string> sinkKinds(GstElementFactory *factory)
{
    std::vector<std::string> kinds;
    for (const GList *l = gst_element_factory_get_static_pad_templates(factory); l; l = l->next) {
        const auto *pad = static_cast<const GstStaticPadTemplate *>(l->data);
        if (pad->direction != GST_PAD_SINK || !pad->static_caps.string)
            continue;
        gchar **structures = g_strsplit(pad->static_caps.string, ";", -1);
        for (gchar **k = structures; *k; ++k) {
            const std::string text = g_strstrip(*k);
            const std::string kind = text.substr(0, text.find_first_of(",( "));
            if (!kind.empty() && kind != "ANY")
                kinds.push_back(kind);
        }
        g_strfreev(structures);
    }
    return kinds;
}

bool onlyPictures(const std::vector<std::string> &kinds)
{
    return !kinds.empty() && std::all_of(kinds.begin(), kinds.end(), [](const std::string &kind) {
        return kind.rfind("image/", 0) == 0 || kind == "video/x-raw";
    });
}

// What a player of audio files can use: its sources, containers, parsers,
// audio decoders, converters and outputs, and GStreamer's generic bins. Told
// by each element's class, so it holds wherever Debian packages the element.
bool playerNeeds(GstElementFactory *factory, const std::vector<std::string> &kinds)
{
    const gchar *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    gchar **split = g_strsplit(klass ? klass : "", "/", -1);
    const std::set<std::string> tokens(split, split + g_strv_length(split));
    g_strfreev(split);
    auto has = [&tokens](const char *token) { return tokens.count(token) > 0; };
    for (const char *unused : {"Video", "Image", "Subtitle", "Encoder", "Muxer", "Payloader", "Depayloader", "Network"})
        if (has(unused))
            return false;
    if (has("Demuxer"))
        return !onlyPictures(kinds);
    if (has("Generic"))
        return true;
    if (has("Audio"))
        return has("Decoder") || has("Parser") || has("Sink") || has("Converter") || has("Effect");
    return (has("Source") && has("File")) || g_strcmp0(klass, "Sink") == 0;
}

// Removes the registry's features of one type that keep() turns down.
template<typename Keep>
void removeFeatures(GstRegistry *registry, GType type, Keep keep)
{
    GList *features = gst_registry_get_feature_list(registry, type);
    for (GList *l = features; l; l = l->next)
        if (!keep(GST_PLUGIN_FEATURE(l->data)))
            gst_registry_remove_feature(registry, GST_PLUGIN_FEATURE(l->data));
    gst_plugin_feature_list_free(features);
}

// GStreamer's registry holds every installed element, well over a thousand;
// finding a decoder for a song reads the caps of each candidate, and a
// picture or a text file would pull libav into memory for good (its type
// finders, then its video decoders). Only what an audio player can use
// stays: the elements above, and the type finders of what they take. The
// registry file on disk is not changed.
void pruneRegistry()
{
    GstRegistry *registry = gst_registry_get();
    std::set<std::string> taken;
    removeFeatures(registry, GST_TYPE_ELEMENT_FACTORY, [&taken](GstPluginFeature *feature) {
        std::vector<std::string> kinds = sinkKinds(GST_ELEMENT_FACTORY(feature));
        if (!playerNeeds(GST_ELEMENT_FACTORY(feature), kinds))
            return false;
        taken.insert(kinds.begin(), kinds.end());
        return true;
    });
    removeFeatures(registry, GST_TYPE_TYPE_FIND_FACTORY, [&taken](GstPluginFeature *feature) {
        GstCaps *caps = gst_type_find_factory_get_caps(GST_TYPE_FIND_FACTORY(feature));
        for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i)
            if (taken.count(gst_structure_get_name(gst_caps_get_structure(caps, i))))
                return true;
        return false;
    });
    removeFeatures(registry, GST_TYPE_DEVICE_PROVIDER_FACTORY, [](GstPluginFeature *) { return false; });
    GList *plugins = gst_registry_get_plugin_list(registry);
    for (GList *l = plugins; l; l = l->next) {
        auto *plugin = GST_PLUGIN(l->data);
        GList *features = gst_registry_get_feature_list_by_plugin(registry, gst_plugin_get_name(plugin));
        if (!features)
            gst_registry_remove_plugin(registry, plugin);
        gst_plugin_feature_list_free(features);
    }
    gst_plugin_list_free(plugins);
    malloc_trim(0); // what the registry gave back goes back to the system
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

// GStreamer's start and the program's rank changes, once for the run,
// whichever thread comes first; the other waits for it.
bool startGStreamer()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = gst_init_check(nullptr, nullptr, nullptr);
        if (started) {
            pruneRegistry();
            steerRanks();
        }
    });
    return started;
}

} // namespace

void GstEngine::warmUp()
{
    std::thread([] { startGStreamer(); }).detach();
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
    double duration = 0.0;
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
    d->heardCheck.setInterval(100);
    connect(&d->heardCheck, &QTimer::timeout, this, [this] { checkHeard(position()); });
}

void GstEngine::checkHeard(double position)
{
    if (d->heard || position < HeardSeconds)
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
    gst_bus_add_watch(d->bus, reinterpret_cast<GstBusFunc>(&GstEngine::busCallback), this);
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
    // Checked on the raw bytes: the name is never re-encoded.
    struct stat st;
    if (::stat(d->file.constData(), &st) != 0) {
        fail(errno == ENOENT || errno == ENOTDIR ? QStringLiteral("The file was not found.")
                                                 : QStringLiteral("The file cannot be read."));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(QStringLiteral("This is not an audio file."));
        return;
    }
    if (::access(d->file.constData(), R_OK) != 0) {
        fail(QStringLiteral("The file cannot be read."));
        return;
    }
    // Without a sound bank the MIDI decoder has nothing to play with.
    if (isMidi(d->file) && !hasSoundBank()) {
        fail(QStringLiteral("No General MIDI sound bank is installed (for example the package timgm6mb-soundfont)."));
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
    d->duration = 0.0;
    d->started = false;
    d->heard = false;
    d->missingAudioDecoder = d->missingOtherDecoder = false;
    if (!d->tags.isEmpty()) {
        d->tags.clear();
        emit tagsChanged();
    }
    setState(State::Playing);
    if (gst_element_set_state(d->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The bus carries the reason; it is reported from there.
        return;
    }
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
    d->duration = 0.0;
    setState(State::Stopped);
}

GstEngine::State GstEngine::state() const
{
    return d->state;
}

double GstEngine::position() const
{
    gint64 pos = 0;
    if (d->state == State::Stopped || !d->playbin
        || !gst_element_query_position(d->playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return 0.0;
    return double(pos) / GST_SECOND;
}

double GstEngine::duration() const
{
    return d->duration;
}

void GstEngine::seek(double seconds)
{
    if (d->state == State::Stopped || !d->playbin)
        return;
    gst_element_seek_simple(d->playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            gint64(qMax(0.0, seconds) * GST_SECOND));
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

int GstEngine::busCallback(void *, void *message, void *self)
{
    static_cast<GstEngine *>(self)->handleBusMessage(message);
    return G_SOURCE_CONTINUE;
}

void GstEngine::handleBusMessage(void *m)
{
    auto *message = static_cast<GstMessage *>(m);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: {
        if (d->state == State::Stopped)
            return;
        // A song shorter than a tick of the check is still heard when its end is far enough in.
        gint64 end = 0;
        if (gst_element_query_position(d->playbin, GST_FORMAT_TIME, &end) && end > 0)
            checkHeard(double(end) / GST_SECOND);
        stop();
        emit endOfStream();
        break;
    }
    case GST_MESSAGE_ERROR: {
        if (d->state == State::Stopped)
            return;
        GError *err = nullptr;
        gst_message_parse_error(message, &err, nullptr);
        QString text = err ? describe(err) : QStringLiteral("The file cannot be played.");
        // A picture or a video without sound finds no decoder only because
        // the player keeps none for them.
        if (d->missingOtherDecoder && !d->missingAudioDecoder)
            text = QStringLiteral("This is not an audio file.");
        g_clear_error(&err);
        stop();
        emit error(text);
        break;
    }
    case GST_MESSAGE_STATE_CHANGED: {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(d->playbin) || d->started || d->state != State::Playing)
            return;
        GstState newState = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
        if (newState == GST_STATE_PLAYING) {
            d->started = true;
            emit playing();
            if (d->state == State::Playing && fellBackToFakeSink())
                emit noSoundOutput();
        }
        break;
    }
    case GST_MESSAGE_TAG: {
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
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "missing-plugin"))
            return;
        GstCaps *caps = nullptr;
        if (g_strcmp0(gst_structure_get_string(s, "type"), "decoder") != 0
            || !gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) || !caps)
            return;
        const GstStructure *kind = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        if (kind && g_str_has_prefix(gst_structure_get_name(kind), "audio/"))
            d->missingAudioDecoder = true;
        else
            d->missingOtherDecoder = true;
        gst_caps_unref(caps);
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE: {
        gint64 len = 0;
        if (d->state != State::Stopped && gst_element_query_duration(d->playbin, GST_FORMAT_TIME, &len) && len > 0) {
            const double seconds = double(len) / GST_SECOND;
            if (seconds != d->duration) {
                d->duration = seconds;
                emit durationChanged(seconds);
            }
        }
        break;
    }
    default:
        break;
    }
}
