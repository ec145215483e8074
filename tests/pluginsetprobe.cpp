// SPDX-License-Identifier: GPL-3.0-or-later
// Starts GStreamer as the player does and prints which plugin set it used,
// whether a program started from here would see it, and every feature kept.
#include "playback/gstpluginset.h"
#include "playback/gststartup.h"

#include <gst/gst.h>

#include <cstdio>
#include <set>
#include <string>

int main()
{
    choosePluginSet();
    const PluginSetUse use = pluginSetUse();
    if (!startGStreamer())
        return 1;
    std::printf("use %s\n", use == PluginSetUse::Own ? "own" : use == PluginSetUse::ToBeWritten ? "written" : "none");
    std::printf("children see the set %s\n",
                environmentForChildren().contains(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0")) ? "yes" : "no");
    std::set<std::string> features;
    auto any = [](GstPluginFeature *, gpointer) -> gboolean { return TRUE; };
    GList *all = gst_registry_feature_filter(gst_registry_get(), any, FALSE, nullptr);
    for (GList *l = all; l; l = l->next)
        features.insert(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(l->data)));
    gst_plugin_feature_list_free(all);
    for (const std::string &name : features)
        std::printf("feature %s\n", name.c_str());
    return 0;
}
