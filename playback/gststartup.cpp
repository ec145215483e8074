// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gststartup.h"

#include "playback/gstpluginset.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <malloc.h>
#include <time.h>

Q_LOGGING_CATEGORY(lcEngine, "musicplayer.engine", QtWarningMsg)

namespace {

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
void pruneRegistry(const std::vector<std::string> &laterTypes)
{
    GstRegistry *registry = gst_registry_get();
    // What plugins read in later take is told by its type finder now.
    std::set<std::string> taken(laterTypes.begin(), laterTypes.end());
    removeFeatures(registry, GST_TYPE_ELEMENT_FACTORY, [&taken](GstPluginFeature *feature) {
        std::vector<std::string> kinds = sinkKinds(GST_ELEMENT_FACTORY(feature));
        if (!playerNeeds(GST_ELEMENT_FACTORY(feature), kinds))
            return false;
        taken.insert(kinds.begin(), kinds.end());
        return true;
    });
    // A song's embedded picture is told by its type finder, or dropped.
    taken.insert({"image/jpeg", "image/png"});
    removeFeatures(registry, GST_TYPE_TYPE_FIND_FACTORY, [&taken](GstPluginFeature *feature) {
        GstCaps *caps = gst_type_find_factory_get_caps(GST_TYPE_FIND_FACTORY(feature));
        for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i)
            if (taken.count(gst_structure_get_name(gst_caps_get_structure(caps, i))))
                return true;
        return false;
    });
    // The sound server's outputs are listed for the settings window; nothing else is.
    removeFeatures(registry, GST_TYPE_DEVICE_PROVIDER_FACTORY, [](GstPluginFeature *feature) {
        return g_strcmp0(gst_plugin_feature_get_name(feature), "pulsedeviceprovider") == 0;
    });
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

// libav's plugin holds some seven hundred elements, nearly all of them
// video, and reading them into the registry costs more memory than all the
// other plugins together. It is read in when a song first wants it.
bool readLater(GstPlugin *plugin)
{
    return g_strcmp0(gst_plugin_get_name(plugin), "libav") == 0;
}

// The folders of the registry's plugins.
void pluginFolders(std::vector<QByteArray> *folders)
{
    GList *plugins = gst_registry_get_plugin_list(gst_registry_get());
    for (GList *l = plugins; l; l = l->next) {
        const QByteArray file = gst_plugin_get_filename(GST_PLUGIN(l->data));
        if (!file.isEmpty()) // else built in
            folders->push_back(file.left(file.lastIndexOf('/')));
    }
    gst_plugin_list_free(plugins);
}

// When GStreamer begins to read the plugin folders, as their change times
// count it: a file system stamps them from a clock a few ticks behind.
qint64 readingStarts()
{
    constexpr qint64 CoarseClockNs = 1000000000;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec - CoarseClockNs;
}

// The plugins kept, for the next start to read alone: those read at the
// start, those read when wanted, and the media types only the latter take.
void keepPluginSet(std::vector<QByteArray> folders, qint64 readAt)
{
    PluginFiles kept;
    std::set<std::string> takenAtStart;
    std::set<std::string> takenLater;
    GstRegistry *registry = gst_registry_get();
    GList *plugins = gst_registry_get_plugin_list(registry);
    for (GList *l = plugins; l; l = l->next) {
        auto *plugin = GST_PLUGIN(l->data);
        const QByteArray file = gst_plugin_get_filename(plugin);
        const bool later = !file.isEmpty() && readLater(plugin);
        if (!file.isEmpty()) // else built in
            (later ? kept.later : kept.atStart).push_back(file);
        GList *features = gst_registry_get_feature_list_by_plugin(registry, gst_plugin_get_name(plugin));
        for (GList *f = features; f; f = f->next)
            if (GST_IS_ELEMENT_FACTORY(f->data))
                for (std::string &kind : sinkKinds(GST_ELEMENT_FACTORY(f->data)))
                    (later ? takenLater : takenAtStart).insert(std::move(kind));
        gst_plugin_feature_list_free(features);
    }
    gst_plugin_list_free(plugins);
    for (const std::string &kind : takenLater)
        if (!takenAtStart.count(kind))
            kept.laterTypes.push_back(QByteArray::fromStdString(kind));
    // GStreamer reads the user's own plugins too, from a folder that may come later.
    folders.push_back(QByteArray(g_get_user_data_dir()) + "/gstreamer-1.0/plugins");
    writePluginSet(kept, folders, readAt);
}

std::vector<std::string> laterTypeNames()
{
    std::vector<std::string> types;
    for (const QByteArray &type : laterMediaTypes())
        types.push_back(type.toStdString());
    return types;
}

// PulseAudio applies the volume in its server, so a long buffer there holds
// no change back. It asks for more sound when about half of the buffer has
// played, and each time the player wakes a handful of times: with two
// seconds it asks about once a second. Fed in 100 ms pieces, not 10 ms ones.
// Other sinks keep their own timing: their volume is applied before the buffer.
constexpr gint64 PulseBufferUs = 2000000;
constexpr gint64 PulseLatencyUs = 100000;

bool isFactory(GstElement *element, const char *name)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), name) == 0;
}

void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    if (isFactory(element, "pulsesink"))
        g_object_set(element, "buffer-time", PulseBufferUs, "latency-time", PulseLatencyUs, nullptr);
}

// Who waits for the start, and whether it is done.
struct StartWaiters
{
    std::mutex lock;
    bool done = false;
    bool threadStarted = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting;
};

StartWaiters &startWaiters()
{
    static StartWaiters waiters;
    return waiters;
}

void startOnItsThread()
{
    std::thread([] {
        const bool started = startGStreamer();
        StartWaiters &waiters = startWaiters();
        std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting;
        {
            std::lock_guard lock(waiters.lock);
            waiters.done = true;
            waiting.swap(waiters.waiting);
        }
        for (auto &[context, then] : waiting)
            if (context)
                QMetaObject::invokeMethod(context, [then, started] { then(started); }, Qt::QueuedConnection);
    }).detach();
}

} // namespace

bool startGStreamer()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        GError *err = nullptr;
        const qint64 readAt = readingStarts();
        started = gst_init_check(nullptr, nullptr, &err);
        if (!started) {
            qCWarning(lcEngine) << "GStreamer did not start:" << (err ? err->message : "no reason given");
            g_clear_error(&err);
            return;
        }
        const bool makeSet = pluginSetUse() == PluginSetUse::ToBeWritten;
        std::vector<QByteArray> folders;
        if (makeSet)
            pluginFolders(&folders);
        pruneRegistry(laterTypeNames());
        if (makeSet)
            keepPluginSet(std::move(folders), readAt);
        steerRanks();
        confirmPluginSet();
    });
    return started;
}

namespace {

std::atomic<bool> laterRead{false};
std::atomic<bool> lookingAhead{false};

// Files a plugin of the start takes, though only the plugins read later
// decode their sound: ASF, whose WMA only libav decodes.
const char *const ContainersOfLaterSound[] = {"video/x-ms-asf"};

// The file name endings of what only the plugins read later play, as the
// type finders of those kinds name them (read from the registry: no type
// finder runs, no plugin is loaded).
const std::set<QByteArray> &laterEndings()
{
    static const std::set<QByteArray> endings = [] {
        std::set<QByteArray> kinds(laterMediaTypes().begin(), laterMediaTypes().end());
        kinds.insert(std::begin(ContainersOfLaterSound), std::end(ContainersOfLaterSound));
        std::set<QByteArray> found;
        GList *finders = gst_type_find_factory_get_list();
        for (GList *l = finders; l; l = l->next) {
            auto *finder = GST_TYPE_FIND_FACTORY(l->data);
            GstCaps *caps = gst_type_find_factory_get_caps(finder);
            bool later = false;
            for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i)
                later = later || kinds.count(gst_structure_get_name(gst_caps_get_structure(caps, i)));
            const gchar *const *extensions = gst_type_find_factory_get_extensions(finder);
            for (; later && extensions && *extensions; ++extensions)
                found.insert(QByteArray(*extensions).toLower());
        }
        gst_plugin_feature_list_free(finders);
        return found;
    }();
    return endings;
}

// Whether a song's name ends as a kind of file only the plugins read later play.
bool wantsLaterPlugins(const QByteArray &path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && laterEndings().count(name.mid(dot + 1).toLower()) > 0;
}

} // namespace

bool loadLaterPlugins()
{
    static std::mutex lock;
    const QByteArray folder = laterPluginFolder();
    if (folder.isEmpty() || !startGStreamer())
        return false;
    std::lock_guard guard(lock);
    if (!laterRead) {
        qCInfo(lcEngine) << "reading the plugins left out of the start";
        // Read here, not by GStreamer's scanner in a process of its own: the
        // song that wants it loads it here next anyway (70 ms for libav).
        const gboolean fork = gst_registry_fork_is_enabled();
        gst_registry_fork_set_enabled(FALSE);
        gst_registry_scan_path(gst_registry_get(), folder.constData());
        gst_registry_fork_set_enabled(fork);
        pruneRegistry(laterTypeNames());
        laterRead = true;
    }
    return true;
}

void readPluginsWantedBy(const QByteArray &path)
{
    if (laterRead || laterPluginFolder().isEmpty() || !startGStreamer())
        return;
    if (wantsLaterPlugins(path))
        loadLaterPlugins();
}

void readPluginsWantedAhead(const QByteArray &path)
{
    if (laterRead || path.isEmpty() || laterPluginFolder().isEmpty() || lookingAhead.exchange(true))
        return;
    // Reading libav's plugin takes a fifth of a second: not on the caller's thread.
    std::thread([path] {
        readPluginsWantedBy(path);
        lookingAhead = false;
    }).detach();
}

void warmUpGStreamer()
{
    StartWaiters &waiters = startWaiters();
    std::lock_guard lock(waiters.lock);
    if (std::exchange(waiters.threadStarted, true))
        return;
    startOnItsThread();
}

void whenGStreamerStarted(QObject *context, std::function<void(bool started)> then)
{
    StartWaiters &waiters = startWaiters();
    {
        std::lock_guard lock(waiters.lock);
        if (!waiters.done) {
            waiters.waiting.emplace_back(context, std::move(then));
            if (!std::exchange(waiters.threadStarted, true))
                startOnItsThread();
            return;
        }
    }
    then(startGStreamer());
}

void tuneOutputs(GstElement *pipeline)
{
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(onElementAdded), nullptr);
}

bool outputFellBack(GstElement *sink)
{
    if (!sink || !GST_IS_BIN(sink))
        return false;
    bool fake = false;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (!fake && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        fake = isFactory(GST_ELEMENT(g_value_get_object(&item)), "fakesink");
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

namespace {

// pulsesink shares its connection among the sinks of a process, so one opens
// on a server that has stopped answering: asking which device it plays on
// waits for the server's answer.
void askTheServer(GstBin *output)
{
    GstIterator *it = gst_bin_iterate_recurse(output);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (isFactory(element, "pulsesink")) {
            gchar *device = nullptr;
            g_object_get(element, "device-name", &device, nullptr);
            g_free(device);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

} // namespace

bool desktopOutputOpens(const std::function<GstElement *()> &make)
{
    GstElement *probe = make ? make() : gst_element_factory_make("autoaudiosink", nullptr);
    if (!probe)
        return false;
    gst_object_ref_sink(probe);
    const bool opens = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE && !outputFellBack(probe);
    if (opens && GST_IS_BIN(probe))
        askTheServer(GST_BIN(probe));
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    return opens;
}
