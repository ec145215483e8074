// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Tells the desktop's notification server (org.freedesktop.Notifications)
// that a song started: its title, its artist and its cover where it has
// one, each notification replacing the one before rather than piling up.
// Calls never wait for the server.
class SongNotifier : public QObject
{
    Q_OBJECT
public:
    explicit SongNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    // cover: a file's path or URL; empty for none.
    void notify(const QString &title, const QString &artist, const QString &cover);
    // The id the server gave the last notification; 0 before it answered.
    uint lastId() const { return m_lastId; }

    static constexpr int ShowMs = 5000;

signals:
    // The server answered a notification.
    void answered(uint id);

private:
    QDBusConnection m_bus;
    uint m_lastId = 0;
    quint64 m_sent = 0; // the answer to an older call is not the id to replace
};
