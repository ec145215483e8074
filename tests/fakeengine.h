// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

// An engine that plays each song to its end at once, from the event loop,
// goes on to the first song of what follows with no gap as the real one
// does (a plan given before an arrival stays valid after it), and fails on a
// file that is not there; it records what it is given.
class FakeEngine : public Engine
{
public:
    using Engine::Engine;

    void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder) override
    {
        stop();
        m_plan.clear();
        m_file = path;
        m_order = order;
    }
    QByteArray file() const override { return m_file; }
    void setSequence(const SongSequence &songs) override
    {
        sequences.append(songs);
        m_plan = songs;
        m_planned = 0;
    }
    void play() override
    {
        if (m_state == State::Paused) {
            setState(State::Playing);
            playToTheEnd();
            return;
        }
        if (m_state == State::Playing || m_file.isEmpty())
            return;
        ++opened;
        setState(State::Playing);
        playToTheEnd();
    }
    void pause() override
    {
        if (m_state == State::Playing)
            setState(State::Paused);
    }
    void stop() override { setState(State::Stopped); }
    State state() const override { return m_state; }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    void seek(qint64) override {}
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    QMap<QString, QString> tags() const override { return {}; }
    QByteArray picture() const override { return {}; }

    SongOrder order() const { return m_order; }
    QList<SongSequence> sequences; // every sequence given, in order
    int opened = 0;                // songs opened from their start

private:
    void playToTheEnd()
    {
        QMetaObject::invokeMethod(
            this,
            [this, turn = ++m_turns] {
                if (turn != m_turns || m_state != State::Playing)
                    return;
                if (!QFile::exists(QFile::decodeName(m_file))) {
                    stop();
                    emit error(QCoreApplication::translate("SongFile", "The file was not found."));
                    return;
                }
                emit heard();
                if (m_planned < m_plan.size() && QFile::exists(QFile::decodeName(m_plan.at(m_planned).path))) {
                    const UpcomingSong next = m_plan.at(m_planned++);
                    m_file = next.path;
                    emit nextStarted(next);
                    playToTheEnd();
                    return;
                }
                stop();
                emit endOfStream();
            },
            Qt::QueuedConnection);
    }

    void setState(State state)
    {
        if (state == m_state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    QByteArray m_file;
    SongOrder m_order = SongOrder::InOrder;
    State m_state = State::Stopped;
    double m_volume = 1;
    quint64 m_turns = 0; // counts what was set going, so only the newest plays on
    SongSequence m_plan;
    qsizetype m_planned = 0; // of the plan, the songs that followed since it was given
};
