// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

// An engine that plays each song to its end at once, from the event loop,
// and fails on a file that is not there as the real one does; it records
// what it is given.
class FakeEngine : public Engine
{
public:
    using Engine::Engine;

    void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder) override
    {
        stop();
        ++m_opening;
        m_file = path;
        m_order = order;
    }
    QByteArray file() const override { return m_file; }
    void setSequence(const SongSequence &songs) override { sequences.append(songs); }
    void play() override
    {
        if (m_state == State::Paused) {
            setState(State::Playing);
            return;
        }
        if (m_state == State::Playing || m_file.isEmpty())
            return;
        ++opened;
        setState(State::Playing);
        QMetaObject::invokeMethod(
            this,
            [this, opening = m_opening] {
                if (opening != m_opening || m_state == State::Stopped)
                    return;
                const bool there = QFile::exists(QFile::decodeName(m_file));
                stop();
                if (!there) {
                    emit error(QCoreApplication::translate("SongFile", "The file was not found."));
                    return;
                }
                emit heard();
                emit endOfStream();
            },
            Qt::QueuedConnection);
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
    quint64 m_opening = 0;
};
