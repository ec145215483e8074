// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/marquee.h"

#include <QCoreApplication>

// Shows one character more at each call and wraps after the whole text: with 20 characters,
// scrollPos 19 shows all 20 and becomes 1.
std::optional<QString> marqueeStep(const QString &caption, const QString &nowPlayingText, int &scrollPos)
{
    if (caption.isEmpty())
        return std::nullopt;
    const QString shown = nowPlayingText.left(scrollPos + 1);
    ++scrollPos;
    if (scrollPos >= nowPlayingText.size())
        scrollPos = 1;
    return shown;
}

QString nowPlayingText(const QString &title)
{
    return QCoreApplication::translate("Marquee", "Playing Song Title:") + title;
}
