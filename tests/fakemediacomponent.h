// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/mediacomponent.h"

#include <QStringList>

// Records every call in order; the test fires the notifications itself.
class FakeMediaComponent : public MediaComponent
{
    Q_OBJECT
public:
    using MediaComponent::MediaComponent;

    void setFileName(const QByteArray &path, SongOrder songOrder = SongOrder::InOrder) override
    {
        m_status.named = reportAs.isEmpty() ? path : reportAs;
        order = songOrder;
        calls << QStringLiteral("setFileName(%1)").arg(QString::fromUtf8(path));
    }
    QByteArray fileName() const override
    {
        if (logReads)
            calls << QStringLiteral("fileName");
        return m_status.named;
    }
    void play() override
    {
        calls << QStringLiteral("play");
        setState(State::Playing);
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        setState(State::Stopped);
    }
    qint64 currentPosition() const override { return position; }
    // Kept apart from calls: the start sequences are the same with or without it.
    void setUpcoming(const SongSequence &songs) override
    {
        ++upcomingWrites;
        sequence = songs;
        upcoming = sequencePaths(songs);
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        setState(State::Paused);
    }
    State state() const override { return m_state; }
    qint64 duration() const override { return length; }
    void seek(qint64 ms) override
    {
        calls << QStringLiteral("seek(%1)").arg(ms);
        position = ms;
        emit seeked(ms);
    }
    int volume() const override { return m_volume; }
    void setVolume(int percent) override
    {
        m_volume = percent;
        emit volumeChanged(percent);
    }
    QMap<QString, QString> tags() const override { return songTags; }
    PlaybackStatus status() const override { return m_status; }

    // What a real component would say of itself as it goes.
    void setState(State s)
    {
        if (s == m_state)
            return;
        m_state = s;
        emit stateChanged(s);
    }

    // A song heard and played to its end.
    void finish()
    {
        emit playing();
        emit endOfStream(0);
    }
    // The first upcoming file heard with no gap, after the one playing was
    // heard (or, unheard, after one that ended with nothing of it heard).
    void goOnToNext(bool heard = true)
    {
        if (heard)
            emit playing();
        const UpcomingSong song = sequence.value(0);
        m_status.named = song.path;
        if (!upcoming.isEmpty()) {
            upcoming.removeFirst();
            sequence.removeFirst();
        }
        emit nextStarted(song);
    }
    // What the component says it plays now; the name stays the one set.
    void setStatus(PlaybackStatus status)
    {
        status.named = m_status.named;
        m_status = status;
        emit statusChanged();
    }
    // A song that ends with nothing heard of it.
    void finishUnheard() { emit endOfStream(0); }
    void startPlaying() { emit playing(); }
    void fail(const QString &message) { emit error(message); }

    SongOrder order = SongOrder::InOrder; // what setFileName() said last
    mutable QStringList calls;
    QList<QByteArray> upcoming; // what setUpcoming() named last
    SongSequence sequence;      // the same, with rows and serials
    int upcomingWrites = 0;     // setUpcoming() calls
    // When set, reading the name back is a call of its own in calls.
    bool logReads = false;
    qint64 position = 0; // ms
    qint64 length = 0;   // ms
    QMap<QString, QString> songTags;
    // When set, the name the component reports back instead of the one given.
    QByteArray reportAs;

private:
    PlaybackStatus m_status;
    State m_state = State::Stopped;
    int m_volume = 100;
};
