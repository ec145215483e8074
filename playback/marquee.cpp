#include "playback/marquee.h"

std::optional<QString> marqueeStep(const QString &caption, const QString &titletext, qint16 &scrollpos)
{
    if (caption.isEmpty())
        return std::nullopt;
    const QString shown = titletext.left(scrollpos + 1);
    ++scrollpos;
    if (scrollpos >= titletext.size())
        scrollpos = 1;
    return shown;
}

QString nowPlayingText(const QString &title)
{
    return QStringLiteral("Playing Song Title:") + title;
}
