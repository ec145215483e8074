// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// "m:ss" of a position, whole seconds shown.
QString clockText(double seconds);

// How long until what the panel shows of a playing song changes: the clock's
// next whole second, or the seek bar's handle moving on to its next pixel
// (trackPixels is how far the handle travels over the whole song), but not
// more than twice a second for the handle. The panel wakes then, a
// little after, instead of polling; at least once a second.
int msUntilVisibleChange(double position, double length, int trackPixels);
