// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/nowplayingmarquee.h"

#include "playback/marquee.h"
#include "playback/streamtitle.h"
#include "playlist/songtitle.h"

void NowPlayingMarquee::setCaption(const QString &caption)
{
    m_caption = caption;
    emit captionChanged(caption);
}

// The caption must be set first, since the marquee text is built from it.
void NowPlayingMarquee::showSong(const QByteArray &path)
{
    setCaption(displayText(songTitle(path)));
    m_text = nowPlayingText(m_caption);
}

void NowPlayingMarquee::showStream(const QByteArray &path, const QMap<QString, QString> &tags)
{
    const QString named = StreamText::caption(tags);
    if (named.isEmpty()) {
        // Tags may arrive repeatedly before the stream has a name; restarting the same title each
        // time would undo the caption the ticks have grown. After clear() m_text is empty, so the
        // title can show again.
        if (m_text != nowPlayingText(displayText(songTitle(path))))
            showSong(path);
        return;
    }
    if (m_text == nowPlayingText(named))
        return; // said once
    setCaption(named);
    m_text = nowPlayingText(named);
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
