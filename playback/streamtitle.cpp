// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/streamtitle.h"

namespace StreamText {

// Turns a station's raw text into tags and a caption. tags() cleans the name and splits the title,
// and caption() reads the map it returns. Control characters are dropped before they count towards
// MaxChars, and trimming comes last.
QString cleaned(const QString &text)
{
    QString out;
    out.reserve(qMin(text.size(), MaxChars));
    for (const QChar c : text) {
        if (out.size() >= MaxChars)
            break;
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            continue;
        out.append(c);
    }
    return out.trimmed();
}

Parts split(const QString &streamTitle)
{
    const QString text = cleaned(streamTitle);
    const qsizetype at = text.indexOf(QStringLiteral(" - "));
    // "Artist - " ends up here as well: cleaning trims its last space, so the separator no longer
    // matches and "Artist -" is all title.
    if (at < 0)
        return {QString(), text};
    // "A - B - C" gives artist "A" and title "B - C"; 3 is the separator's length.
    return {text.left(at).trimmed(), text.mid(at + 3).trimmed()};
}

QMap<QString, QString> tags(const QString &station, const QString &streamTitle)
{
    QMap<QString, QString> out;
    const Parts parts = split(streamTitle);
    if (!parts.title.isEmpty())
        out.insert(QStringLiteral("title"), parts.title);
    if (!parts.artist.isEmpty())
        out.insert(QStringLiteral("artist"), parts.artist);
    if (const QString name = cleaned(station); !name.isEmpty())
        out.insert(QStringLiteral("album"), name);
    return out;
}

QString caption(const QMap<QString, QString> &tags)
{
    const QString title = tags.value(QStringLiteral("title"));
    const QString artist = tags.value(QStringLiteral("artist"));
    if (!title.isEmpty())
        return artist.isEmpty() ? title : artist + QStringLiteral(" - ") + title;
    return tags.value(QStringLiteral("album"));
}

} // namespace StreamText
