// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/panelclock.h"

#include <algorithm>
#include <cmath>

namespace {
// Past the change, so that a timer firing on time never finds the old value.
constexpr int MarginMs = 15;
// A short song's handle moves every few milliseconds; followed twice a
// second it still glides, and each repaint wakes the program and the X server.
constexpr double ShortestPixelStep = 0.5;
} // namespace

QString clockText(double seconds)
{
    const int s = int(seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int msUntilVisibleChange(double position, double length, int trackPixels)
{
    position = std::max(0.0, position);
    double until = std::floor(position) + 1 - position;
    if (length > 0 && trackPixels > 0) {
        const double perPixel = length / trackPixels;
        const double pixel = (std::floor(position / perPixel) + 1) * perPixel - position;
        until = std::min(until, std::max(pixel, ShortestPixelStep));
    }
    // Rounded to whole milliseconds first: 11 - 10.2 is a hair over 0.8.
    const int ms = int(std::ceil(std::round(std::min(until, 1.0) * 1e6) / 1e3));
    return std::max(0, ms) + MarginMs;
}
