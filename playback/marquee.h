// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// One step of the now-playing marquee: the caption to show next, or nothing
// while the caption is empty. scrollPos is one less than the number of
// characters shown; a cycle restarts at 2 characters.
std::optional<QString> marqueeStep(const QString &caption, const QString &nowPlayingText, int &scrollPos);

// "Playing Song Title:" followed directly by the title.
QString nowPlayingText(const QString &title);
