// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gst/gst.h>

// The gain stage: rgvolume in playbin's audio filter, on the thread that
// carries the sound to the sink. rgvolume keeps the gains of the last song
// it was told of until an end or a state change, which a gapless join has
// neither of, so every song is told all four values at its first sample.
// A song's own gain tags never reach it, so none changes a level midway.

// The stage as a bin with ghost pads; rgvolume's sink pad (a new reference)
// in volumeSink. Null when rgvolume is missing.
GstElement *makeGainStage(double preampDb, GstPad **volumeSink);

// Tells the stage the gain the song whose sound comes next plays at: peak
// (of full scale) holds back a gain that would clip.
void tellGain(GstPad *volumeSink, double gainDb, double peak);

// For a tag event on its way to the stage: the song's own gains taken out,
// the event dropped when nothing else is left.
GstPadProbeReturn withoutGainTags(GstPadProbeInfo *info);
