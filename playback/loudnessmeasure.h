// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"

#include <QByteArray>

#include <atomic>
#include <optional>

// The EBU R128 integrated loudness and sample peak of the song GStreamer
// opens as uri, decoded as fast as it goes; as a gain to -18 LUFS. None
// when it cannot be decoded, holds no sound, or cancel is set meanwhile.
// missingPlugin, when given, says whether the decode wanted a plugin the
// registry lacks. The player runs it in its song worker only, which runs
// at the lowest priority as a whole.
std::optional<MeasuredGain> measureLoudness(const QByteArray &uri, const std::atomic<bool> &cancel,
                                            bool *missingPlugin = nullptr);
