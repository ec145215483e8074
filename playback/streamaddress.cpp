// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/streamaddress.h"

#include "playlist/streamurl.h"

#include <QUrl>

namespace {

// Prepares stream addresses for display and checks where redirects lead. The base address is
// parsed strictly and a server's Location tolerantly, and isHttp() must accept both the base and
// the resolved target.
QUrl parsed(const QByteArray &url)
{
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

QString stationHost(const QByteArray &url)
{
    const QUrl address = parsed(url);
    // An address without a readable host is shown whole, less its user information.
    return address.host().isEmpty() ? QString::fromUtf8(withoutUserInfo(url)) : address.host();
}

QByteArray withoutUserInfo(const QByteArray &url)
{
    // Latin-1 keeps every byte as it was.
    return withoutUserInfo(QString::fromLatin1(url)).toLatin1();
}

QString withoutUserInfo(const QString &text, const QByteArray &url)
{
    const QByteArray bare = withoutUserInfo(url);
    if (bare == url)
        return text;
    QString cleaned = text;
    cleaned.replace(QString::fromUtf8(url), QString::fromUtf8(bare));
    // The user information as GStreamer or a library may have written it on its own.
    const QByteArray userInfo = url.mid(url.indexOf("://") + 3, url.size() - bare.size());
    // With u:p@ before the host, the bare address is 4 characters shorter, so the 4 after "://"
    // are taken out, the @ included.
    if (!userInfo.isEmpty())
        cleaned.replace(QString::fromUtf8(userInfo), QString());
    return cleaned;
}

std::optional<QByteArray> redirectTarget(const QByteArray &from, const QByteArray &location)
{
    const QUrl base = parsed(from);
    const QUrl relative = QUrl::fromEncoded(location.trimmed(), QUrl::TolerantMode);
    if (!isHttp(base) || location.trimmed().isEmpty() || !relative.isValid())
        return std::nullopt;
    // Location z against path /x/y gives /x/z on the same host; an absolute one brings its own
    // scheme, hence the second check.
    const QUrl target = base.resolved(relative);
    if (!isHttp(target))
        return std::nullopt;
    return target.toEncoded();
}
