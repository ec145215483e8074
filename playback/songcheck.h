// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/songworkerprotocol.h"

#include <QByteArray>

// What GStreamer's own parsing makes of the song it opens as uri, decoded up
// to its first sample: Done when one comes, Refused when GStreamer says it
// cannot (its own words then come from the player's pipeline), OverBudget
// when more than maxBytes, or more than maxReads reads, are read before it
// (a run of tiny reads ends there). Crashes with
// the parser that crashes: the song worker runs it for the player.
SongOutcome checkSong(const QByteArray &uri, qint64 maxBytes, qint64 maxReads, bool *missingPlugin = nullptr);
