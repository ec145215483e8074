// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

#include <functional>

class QByteArray;
class QObject;
typedef struct _GstElement GstElement;

// What GStreamer says, for a bug report: off by default, on with
// QT_LOGGING_RULES="musicplayer.engine.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

// GStreamer's start for the run: gst_init, then its registry kept to what an
// audio player uses and the decoders' ranks steered. Once, whichever thread
// comes first; the other waits for it. False when GStreamer cannot start.
bool startGStreamer();

// The plugins left out of the start (see readLater()), read into the
// registry when a song wants what they hold: true when they are there now,
// read by this call or an earlier one. False when none were left out.
bool loadLaterPlugins();
// Reads them before a song that wants them is opened, so that it plays as
// any other, read ahead or not: its name tells whether it does, by the
// endings the type finders give what only they play (a WMA, say). Waits
// while they are read; returns at once when they are not wanted.
void readPluginsWantedBy(const QByteArray &path);
// The same for a song that is to follow, on a thread of its own: returns at once.
void readPluginsWantedAhead(const QByteArray &path);

// Starts it on a thread of its own, so that the first play need not wait for
// it (on the first start after an install it rebuilds its plugin registry).
void warmUpGStreamer();
// Runs then on context's thread once GStreamer has started, with whether it
// could: at once when it has, otherwise from the event loop once the thread
// that starts it is done (started by this call when none was). Never waits.
void whenGStreamerStarted(QObject *context, std::function<void(bool started)> then);

// The outputs a pipeline makes are tuned as they are added to it.
void tuneOutputs(GstElement *pipeline);

// Whether the automatic output sink put a silent one in itself: no device opened.
bool outputFellBack(GstElement *sink);
// Whether the desktop's output would open now (the sound server is back):
// makes one (with make, when given) and lets it go again, in a few
// milliseconds; as long as the sound server takes to answer when it is stuck.
bool desktopOutputOpens(const std::function<GstElement *()> &make = {});
