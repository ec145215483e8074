// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// What the playback layer shares: one state for the engine and the media
// component, and positions and lengths as qint64 milliseconds throughout
// (seconds only at the panel's clock, microseconds only on D-Bus).
namespace Playback {
Q_NAMESPACE

enum class State { Stopped, Playing, Paused };
Q_ENUM_NS(State)

} // namespace Playback

constexpr qint64 MsPerSecond = 1000;
