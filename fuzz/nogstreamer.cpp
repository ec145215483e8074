// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz targets read tags only: GStreamer is never started in them.
#include "playback/gststartup.h"

bool startGStreamer()
{
    return false;
}

bool loadLaterPlugins()
{
    return false;
}
