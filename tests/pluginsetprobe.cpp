// SPDX-License-Identifier: GPL-3.0-or-later
// Starts GStreamer as the player does and prints which plugin set it used
// and every feature kept; then again, once the plugins read in only when
// wanted are read. Or, as asked:
//   play FILE...      plays them in a row, capturing the sound, and prints
//                     what it heard and what the engine logged
//   launch FILE       starts a program as the player does, which writes the
//                     environment it sees to FILE
#include "playback/gstengine.h"
#include "playback/gstpluginset.h"
#include "playback/gststartup.h"
#include "playback/songsequence.h"
#include "ui/programlauncher.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <gst/gst.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

void printLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::printf("log %s\n", qPrintable(message));
}

int play(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // What the engine says of a song that finds no decoder.
    QLoggingCategory::setFilterRules(QStringLiteral("musicplayer.engine.info=true"));
    qInstallMessageHandler(printLog);
    GstEngine engine(GstEngine::Output::Capture);
    SongSequence rest;
    for (int i = 3; i < argc; ++i)
        rest.append(UpcomingSong{argv[i], i - 2, -1, nextSequenceSerial()});
    auto samples = [&engine] { return qint64(engine.captured().size() / 2); };
    // As the player does: what follows is told again as each song starts.
    QObject::connect(&engine, &GstEngine::nextStarted, [&](const UpcomingSong &song) {
        std::printf("next %s at %lld\n", song.path.constData(), samples());
        while (!rest.isEmpty() && !rest.takeFirst().sameSong(song)) {
        }
        engine.setSequence(rest);
    });
    QObject::connect(&engine, &GstEngine::playing, [] { std::printf("playing\n"); });
    QObject::connect(&engine, &GstEngine::heard, [&] { std::printf("heard %s\n", engine.file().constData()); });
    QObject::connect(&engine, &GstEngine::error, [&](const QString &message) {
        std::printf("error %s\n", qPrintable(message));
        app.quit();
    });
    QObject::connect(&engine, &GstEngine::endOfStream, [&] {
        std::printf("end %lld at %d\n", samples(), engine.capturedRate());
        app.quit();
    });
    engine.setFile(argv[2]);
    engine.play();
    engine.setSequence(rest);
    return app.exec();
}

int launch(const char *file)
{
    const QString script = QStringLiteral("env > \"$0.part\" && mv \"$0.part\" \"$0\"");
    return launchProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QString::fromLocal8Bit(file)}) ? 0 : 1;
}

const char *useName(PluginSetUse use)
{
    return use == PluginSetUse::Own ? "own" : use == PluginSetUse::ToBeWritten ? "written" : "none";
}

} // namespace

int main(int argc, char **argv)
{
    keepUsersEnvironment();
    choosePluginSet();
    if (argc > 2 && qstrcmp(argv[1], "play") == 0)
        return play(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "launch") == 0) {
        std::printf("use %s\n", useName(pluginSetUse()));
        return launch(argv[2]);
    }
    const PluginSetUse use = pluginSetUse();
    if (!startGStreamer())
        return 1;
    std::printf("use %s\n", useName(use));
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
