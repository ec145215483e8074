// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include "app/mprisservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QThread>

namespace {

// The pauses alone add up to 3 s (30 × 100 ms). If every call also ran into its 5 s timeout, the
// whole wait would be about 153 s.
constexpr int HandOverAttempts = 30; // the first may still be starting
constexpr int HandOverPauseMs = 100;
constexpr int HandOverTimeoutMs = 5000;

// False when another player has the name.
bool takeBusName(QDBusConnection &bus)
{
    // Without DontQueueService the bus would put this process in line for the name and could hand
    // it over later, unasked.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        MprisService::ServiceName, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

// Asks the running player to take paths (raises it when there are none).
bool handToRunningPlayer(const std::vector<QByteArray> &paths)
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusInterface running(MprisService::ServiceName, MprisService::ObjectPath, MprisService::InstanceInterface,
                           QDBusConnection::sessionBus());
    running.setTimeout(HandOverTimeoutMs);
    // Paths travel as byte arrays because a D-Bus string must be valid UTF-8, which a file name
    // need not be.
    const QDBusMessage reply =
        running.call(QStringLiteral("Open"), QVariant::fromValue(QList<QByteArray>(paths.begin(), paths.end())));
    // An error and a timeout both count as not taken, which makes claimInstance try again.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

// The name is tried for once; after that only the hand-over is repeated.
InstanceRole claimInstance(const std::vector<QByteArray> &paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return InstanceRole::Alone;
    if (takeBusName(bus))
        return InstanceRole::First;
    for (int attempt = 0; attempt < HandOverAttempts; ++attempt) {
        if (handToRunningPlayer(paths))
            return InstanceRole::HandedOver;
        QThread::msleep(HandOverPauseMs);
    }
    return InstanceRole::Alone;
}
