// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What of a stream's address may be shown or logged, and where a redirect
// may lead. A user name and password in an address are never shown.

// The station as the user's messages name it: its host.
QString stationHost(const QByteArray &url);
// The address without its user name and password.
QByteArray withoutUserInfo(const QByteArray &url);
// text with every mention of url's user name and password taken out.
QString withoutUserInfo(const QString &text, const QByteArray &url);
// Where a redirect from the address from to location leads: an absolute http
// or https address, or nothing when it leads anywhere else (file:, data:, ...).
std::optional<QByteArray> redirectTarget(const QByteArray &from, const QByteArray &location);
