// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/streamurl.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// Within one playlist line, and far above any station's address.
constexpr qsizetype MaxUrlLength = 4000;
// An address named in a message is cut to about this.
constexpr qsizetype MaxShownLength = 120;

QString schemeOf(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon <= 0 ? QString() : text.left(colon).toLower();
}

// A blank, a control character or a line break would break the line or
// hide what the address is.
bool hasBlankOrControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

QString withoutControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            kept += c;
    }
    return kept;
}

QString shown(const QString &text)
{
    // The user name and password go before the cut, so that neither half can hold a piece of them.
    const QString clean = withoutControls(withoutUserInfo(text));
    if (clean.size() <= MaxShownLength)
        return clean;
    return clean.left(MaxShownLength / 2) + QChar(0x2026) + clean.right(MaxShownLength / 2);
}

StreamUrl refused(const QString &why)
{
    return {QByteArray(), why};
}

} // namespace

bool isStreamUrl(const QByteArray &path)
{
    // Case counts here. What streamUrl returns passes, since it sets the scheme to http or https
    // in lower case.
    return path.startsWith("http://") || path.startsWith("https://");
}

bool hasStreamScheme(const QString &text)
{
    const QString scheme = schemeOf(text);
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("icy")
           || scheme == QLatin1String("icyx");
}

bool hasStreamScheme(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    // "https" is the longest scheme taken, so a colon after position 5 rules the text out without
    // converting a long path. The colon is passed along because schemeOf looks for it.
    return colon > 0 && colon <= 5 && hasStreamScheme(QString::fromLatin1(text.left(colon + 1)));
}

StreamUrl streamUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refused(QCoreApplication::translate(
            "StreamUrl", "Type or paste the address of a station, such as http://radio.example:8000/live."));
    if (trimmed.size() > MaxUrlLength)
        return refused(QCoreApplication::translate("StreamUrl", "The address is too long to be a station's."));
    // Checked on the text before QUrl parses it, so that a file path or a bare host name gets this
    // message.
    if (!hasStreamScheme(trimmed))
        return refused(QCoreApplication::translate("StreamUrl", "%1 cannot be added: only http, https, icy and "
                                                                "icyx addresses can be.")
                           .arg(shown(trimmed)));
    // QUrl in its default tolerant mode would encode a blank as %20 and accept the address.
    if (hasBlankOrControl(trimmed))
        return refused(QCoreApplication::translate("StreamUrl", "%1 cannot be added: an address holds no blank "
                                                                "or control character.")
                           .arg(shown(trimmed)));
    QUrl url(trimmed);
    if (!url.isValid())
        return refused(
            QCoreApplication::translate("StreamUrl", "%1 is not a valid address.").arg(shown(trimmed)));
    if (url.host().isEmpty())
        return refused(QCoreApplication::translate("StreamUrl", "%1 names no station: it has no host.")
                           .arg(shown(trimmed)));
    // Fetching a list would be a network read on the way in; the station's
    // own stream URL is in it.
    const QString file = url.path().toLower();
    // Only the path is looked at: "/a.m3u?x=1" is refused, while "/play?f=a.m3u" passes.
    if (file.endsWith(QLatin1String(".m3u")) || file.endsWith(QLatin1String(".m3u8"))
        || file.endsWith(QLatin1String(".pls")) || file.endsWith(QLatin1String(".xspf")))
        return refused(QCoreApplication::translate("StreamUrl", "%1 is a playlist on the network, which is not "
                                                                "fetched: save it and add the file.")
                           .arg(shown(trimmed)));
    // icy and icyx are what some stations call their http.
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") ? scheme : QStringLiteral("http"));
    const QByteArray path = url.toEncoded(QUrl::FullyEncoded);
    // Measured again because encoding lengthens the text: "é" becomes "%C3%A9", six bytes.
    if (path.size() > MaxUrlLength)
        return refused(QCoreApplication::translate("StreamUrl", "The address is too long to be a station's."));
    return {path, QString()};
}

StreamUrl streamUrl(const QByteArray &text)
{
    // Bytes that are no ASCII are kept as they are, percent-encoded, never
    // guessed at as text.
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const char c : text) {
        // The byte E9 becomes "%E9". Left to the Latin-1 conversion below, it would turn into "é"
        // and be encoded as "%C3%A9", a different address. Values from 80 up always give two hex
        // digits.
        if (static_cast<unsigned char>(c) < 0x80)
            ascii += c;
        else
            ascii += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper();
    }
    return streamUrl(QString::fromLatin1(ascii));
}

QString withoutUserInfo(const QString &text)
{
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    if (separator < 0)
        return text;
    const qsizetype start = separator + 3;
    qsizetype end = start;
    // The host part ends at the first '/', '?' or '#', so an '@' further on is not mistaken for
    // the end of a password.
    while (end < text.size() && text[end] != QLatin1Char('/') && text[end] != QLatin1Char('?')
           && text[end] != QLatin1Char('#'))
        ++end;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return text;
    return text.left(start) + text.mid(at + 1);
}

QByteArray streamTitle(const QByteArray &path)
{
    const QUrl url = QUrl::fromEncoded(path);
    const QString host = withoutControls(url.host());
    // Without a host there is nothing to name the station by, so the whole text is shown, less its
    // user name, password and control characters.
    if (host.isEmpty())
        return withoutControls(withoutUserInfo(QString::fromUtf8(path))).toUtf8();
    // The last part that says something: "/;" and "/" end many a station's path.
    QString last;
    // Decoding can bring back control characters, such as a line break from "%0A", which is why
    // each part is filtered below.
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto part = parts.crbegin(); part != parts.crend() && last.isEmpty(); ++part) {
        const QString clean = withoutControls(*part);
        if (std::any_of(clean.cbegin(), clean.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            last = clean;
    }
    return (last.isEmpty() ? host : host + QLatin1Char('/') + last).toUtf8();
}
