// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// The now-playing label's text: the song's title when it starts, then
// "Playing Song Title:" and the title growing across it, one character a
// tick. The scroll position lives for the run, across songs.
class NowPlayingMarquee : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The song at path has started: its title is shown at once.
    void showSong(const QByteArray &path);
    // The stream at path named itself, or what it plays changed (tags as the
    // media component tells them): that is the title from now on, shown at
    // once; until it names itself, the title rule holds.
    void showStream(const QByteArray &path, const QMap<QString, QString> &tags);
    // Nothing plays: the caption is emptied and the marquee rests.
    void clear();
    void tick();

    QString caption() const { return m_caption; }
    QString text() const { return m_text; }
    int position() const { return m_scrollPos; }

signals:
    void captionChanged(const QString &caption);

private:
    void setCaption(const QString &caption);

    QString m_caption;  // what the now-playing label shows
    QString m_text;     // "Playing Song Title:" and the title
    int m_scrollPos = 0; // one less than the characters the marquee shows
};
