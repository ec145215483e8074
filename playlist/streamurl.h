// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A stream entry of the playlist is an absolute URL whose bytes start with
// "http://" or "https://"; every other entry is a file path. Stream URLs
// reach the playlist only through streamUrl(), so what is stored is always
// in its one form: ASCII, percent-encoded, scheme in lower case.
bool isStreamUrl(const QByteArray &path);

// Whether text is meant as a stream's URL rather than a file's name: its
// scheme (any case) is http, https, icy or icyx. Says nothing of whether
// the rest is a good URL.
bool hasStreamScheme(const QByteArray &text);
bool hasStreamScheme(const QString &text);

struct StreamUrl
{
    QByteArray path; // the entry as the playlist keeps it; empty when refused
    QString error;   // why text is no stream URL, in words for the user
    bool ok() const { return error.isEmpty(); }
};

// The playlist entry for text typed, pasted or handed in: blanks around it
// trimmed; an http, https, icy or icyx URL (icy and icyx read as http) with
// a host, and no blank or control character in it, that names no playlist
// (.m3u, .m3u8, .pls, .xspf: never fetched). A user name and password
// in it are kept, as the station needs them, but never shown.
StreamUrl streamUrl(const QString &text);
StreamUrl streamUrl(const QByteArray &text);

// text with any user name and password after its "scheme://" cut out, for
// showing; works on text that is no valid URL as well.
QString withoutUserInfo(const QString &text);

// A stream entry as the list and the marquee name it until the station
// names itself: its host and the last part of its path ("radio.example/jazz"),
// never its user name or password, with no control characters. UTF-8.
QByteArray streamTitle(const QByteArray &path);
