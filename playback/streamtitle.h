// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

// What a station says of itself and of what it plays, as it is shown: no
// control characters, no longer than MaxChars.
namespace StreamText {

constexpr qsizetype MaxChars = 256;

QString cleaned(const QString &text);

// A StreamTitle split at its first " - " into artist and title; a title
// with no " - " is all title.
struct Parts
{
    QString artist;
    QString title;
};
Parts split(const QString &streamTitle);

// The tags the player shows for a stream: "title" and "artist" from its
// StreamTitle, "album" from the station's name; what is empty is left out.
QMap<QString, QString> tags(const QString &station, const QString &streamTitle);

// What the now-playing label shows of them: "artist - title", the title,
// else the station; empty when the stream has not named itself.
QString caption(const QMap<QString, QString> &tags);

} // namespace StreamText
