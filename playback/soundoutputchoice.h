// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// One of the sound server's outputs: what it says of itself, and the name
// its sink is opened by.
struct SoundOutputDevice
{
    QString description;
    QByteArray name;
    bool operator==(const SoundOutputDevice &) const = default;
};

// Which output plays, from the output chosen by its description and the
// server's outputs as they come and go. The chosen one plays while it is
// there; when it goes, the desktop's default takes over (the server moves
// the sound there) and that is said once; when it comes back, the next song
// plays on it. The first list told (the server's outputs were not known
// before) applies at once, as a choice does: a song begun before it is
// heard where it was meant to be. No choice: always the desktop's default.
class SoundOutputChoice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A choice made now applies now; empty: the desktop's default.
    void choose(const QString &description);
    void setDevices(const QList<SoundOutputDevice> &devices);

    QString chosen() const { return m_chosen; }
    // The device name the sound goes to; empty: the desktop's default.
    QByteArray deviceName() const { return m_current; }
    const QList<SoundOutputDevice> &devices() const { return m_devices; }

signals:
    void devicesChanged();
    void switchNow(const QByteArray &deviceName);
    void switchAtNextSong(const QByteArray &deviceName);
    // The chosen output is gone: the default plays.
    void chosenGone(const QString &description);

private:
    QByteArray find(const QString &description) const;

    QString m_chosen;
    QByteArray m_current;
    QList<SoundOutputDevice> m_devices;
    bool m_known = false; // a list was told
};
