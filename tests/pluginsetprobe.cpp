// SPDX-License-Identifier: GPL-3.0-or-later
// Starts GStreamer as the player does and prints which plugin set it used,
// whether a program started from here would see it, and every feature kept;
// then again, once the plugins read in only when wanted are read.
#include "playback/gstengine.h"
#include "playback/gstpluginset.h"
#include "playback/gststartup.h"
#include "playback/songsequence.h"

#include <QCoreApplication>
#include <QTimer>

#include <gst/gst.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// play FILE...: plays them in a row, silently, and prints what it heard.
int play(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GstEngine engine(GstEngine::Output::Silent);
    SongSequence rest;
    for (int i = 3; i < argc; ++i)
        rest.append(UpcomingSong{argv[i], i - 2, -1, nextSequenceSerial()});
    // As the player does: what follows is told again as each song starts.
    QObject::connect(&engine, &GstEngine::nextStarted, [&](const UpcomingSong &song) {
        std::printf("next %s\n", song.path.constData());
        while (!rest.isEmpty() && !rest.takeFirst().sameSong(song)) {
        }
        engine.setSequence(rest);
    });
    QObject::connect(&engine, &GstEngine::heard, [&] { std::printf("heard %s\n", engine.file().constData()); });
    QObject::connect(&engine, &GstEngine::error, [&](const QString &message) {
        std::printf("error %s\n", qPrintable(message));
        app.quit();
    });
    QObject::connect(&engine, &GstEngine::endOfStream, [&] {
        std::printf("end\n");
        app.quit();
    });
    engine.setFile(argv[2]);
    engine.play();
    engine.setSequence(rest);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    choosePluginSet();
    if (argc > 2 && qstrcmp(argv[1], "play") == 0)
        return play(argc, argv);
    const PluginSetUse use = pluginSetUse();
    if (!startGStreamer())
        return 1;
    std::printf("use %s\n", use == PluginSetUse::Own ? "own" : use == PluginSetUse::ToBeWritten ? "written" : "none");
    std::printf("children see the set %s\n",
                environmentForChildren().contains(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0")) ? "yes" : "no");
    auto print = [](const char *label) {
        auto any = [](GstPluginFeature *, gpointer) -> gboolean { return TRUE; };
        std::set<std::string> features;
        GList *all = gst_registry_feature_filter(gst_registry_get(), any, FALSE, nullptr);
        for (GList *l = all; l; l = l->next)
            features.insert(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(l->data)));
        gst_plugin_feature_list_free(all);
        for (const std::string &name : features)
            std::printf("%s %s\n", label, name.c_str());
    };
    print("feature");
    std::printf("later %s\n", loadLaterPlugins() ? "read" : "none");
    print("then");
    return 0;
}
