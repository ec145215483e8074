// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/soundoutputchoice.h"

#include <QObject>

#include <memory>

// The sound server's outputs as GStreamer's device monitor sees them
// (Audio/Sink, the PulseAudio ones: their sinks are opened by name), kept
// up to date as they come and go. The monitor runs on a thread of its own,
// so a sound server that does not answer holds it, never the window; what
// it finds comes on this object's thread.
class SoundOutputDevices : public QObject
{
    Q_OBJECT
public:
    explicit SoundOutputDevices(QObject *parent = nullptr);
    // Wakes the monitor's thread and waits a little for its end.
    ~SoundOutputDevices() override;

    // Starts watching; once.
    void start();
    bool isStarted() const { return bool(m_link); }
    // Empty until the monitor has told them.
    const QList<SoundOutputDevice> &devices() const { return m_devices; }
    bool isKnown() const { return m_known; }

signals:
    void devicesChanged(const QList<SoundOutputDevice> &devices);

private:
    struct Link;
    void take(const QList<SoundOutputDevice> &devices);

    std::shared_ptr<Link> m_link;
    QList<SoundOutputDevice> m_devices;
    bool m_known = false;
};
