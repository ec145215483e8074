// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/songnotifier.h"

#include "ui/apptitle.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace {

// Names both the bus service and the interface called on it.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

SongNotifier::SongNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

void SongNotifier::notify(const QString &title, const QString &artist, const QString &cover)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("musicplayer"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-gnome.music"));
    hints.insert(QStringLiteral("transient"), true); // not kept in a history of them
    if (!cover.isEmpty()) {
        const QUrl url(cover);
        hints.insert(QStringLiteral("image-path"), url.isLocalFile() ? url.toLocalFile() : cover);
    }
    // Order and types are fixed by the Notify call. An m_lastId of 0 replaces nothing. Only the
    // artist is escaped, as it is the body, where servers may read markup; the title is the plain
    // summary.
    call << appTitle() << m_lastId << QStringLiteral("musicplayer") << title << artist.toHtmlEscaped() << QStringList()
         << hints << ShowMs;
    // Each call remembers its number: with 1 and 2 both under way, the answer to 1 finds m_sent at
    // 2 and is dropped.
    const quint64 sent = ++m_sent;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sent](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError() || sent != m_sent)
            return;
        m_lastId = reply.value();
        emit answered(m_lastId);
    });
}
