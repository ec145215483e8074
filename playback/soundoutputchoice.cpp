// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/soundoutputchoice.h"

#include <utility>

// Resolves the chosen description to a device name and signals a switch only when that name
// differs from m_current. choose() and setDevices() both go through find(), whose empty result
// stands for the default and whose first match wins among equal descriptions.
QByteArray SoundOutputChoice::find(const QString &description) const
{
    if (description.isEmpty())
        return {};
    for (const SoundOutputDevice &device : m_devices)
        if (device.description == description)
            return device.name;
    return {};
}

void SoundOutputChoice::choose(const QString &description)
{
    m_chosen = description;
    const QByteArray name = find(description);
    if (name == m_current)
        return;
    m_current = name;
    emit switchNow(name);
}

void SoundOutputChoice::setDevices(const QList<SoundOutputDevice> &devices)
{
    const bool changed = devices != m_devices;
    // exchange() hands back the old m_known, so first is true for the first list only, even an
    // empty one.
    const bool first = !std::exchange(m_known, true);
    m_devices = devices;
    if (changed)
        emit devicesChanged();
    if (m_chosen.isEmpty())
        return;
    const QByteArray name = find(m_chosen);
    if (name == m_current)
        return;
    const bool gone = name.isEmpty();
    m_current = name;
    if (first) {
        emit switchNow(name);
        return;
    }
    emit switchAtNextSong(name);
    if (gone)
        emit chosenGone(m_chosen);
}
