// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/nowplayingmarquee.h"

#include "playback/marquee.h"
#include "playlist/songtitle.h"

void NowPlayingMarquee::setCaption(const QString &caption)
{
    m_caption = caption;
    emit captionChanged(caption);
}

void NowPlayingMarquee::showSong(const QByteArray &path)
{
    setCaption(displayText(songTitle(path)));
    m_text = nowPlayingText(m_caption);
}

void NowPlayingMarquee::clear()
{
    setCaption(QString());
    m_text.clear();
}

void NowPlayingMarquee::tick()
{
    if (const auto caption = marqueeStep(m_caption, m_text, m_scrollPos))
        setCaption(*caption);
}
