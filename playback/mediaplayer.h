// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/coverkeeper.h"
#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "playback/mediacomponent.h"
#include "playback/songfactsreader.h"

#include <memory>

// The media component on GStreamer, with no widget: what it is named plays
// through its ListPlayer (an m3u's songs one after another) on its engine.
// The program's run owns it; the window's MediaPanel shows and drives it.
class MediaPlayer : public MediaComponent
{
    Q_OBJECT
public:
    explicit MediaPlayer(GstEngine::Output output = GstEngine::Output::Automatic, QObject *parent = nullptr);

    void setFileName(const QByteArray &path, SongOrder order = SongOrder::InOrder) override;
    QByteArray fileName() const override;
    void play() override;
    void stop() override;
    qint64 currentPosition() const override;
    void setUpcoming(const SongSequence &songs) override;
    void pause() override;
    State state() const override;
    qint64 duration() const override;
    void seek(qint64 ms) override;
    int volume() const override;
    void setVolume(int percent) override;
    QMap<QString, QString> tags() const override;
    PlaybackStatus status() const override { return m_list.status(); }

    // How loud each song plays, and where its measures and covers are kept
    // (the folder before the first play; the rest from the next song on).
    void setLoudness(const LoudnessSettings &settings);
    // The sound server's output by its sink's name (empty: the desktop's
    // default), for what plays now or from the next song on.
    void setOutputDevice(const QByteArray &name, bool now);
    GstEngine &engine() { return m_engine; }
    SongFactsReader *songFacts() const { return m_songFacts.get(); }

private:
    std::shared_ptr<SongFactsReader> m_songFacts; // asked by the engine's threads: made before it, gone after it
    GstEngine m_engine;
    ListPlayer m_list;
    int m_volume = 100;
    CoverKeeper m_covers; // the playing song's picture, as a file
};
