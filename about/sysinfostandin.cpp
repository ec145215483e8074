/*
 * Answers the launcher's registry calls on a system where the information program is found through
 * PATH. openKey turns the two known paths into small handles, and queryValue accepts only the
 * first of them, returning the first program found as zero-ended text. No state is kept between
 * calls, so closeKey has nothing to release.
 */
#include "about/sysinfostandin.h"

#include "about/sysinfolauncher.h"

#include <QFile>
#include <QStandardPaths>

#include <cstring>

namespace {
constexpr Registry::Key PathKey = 1;
constexpr Registry::Key FolderKey = 2;
} // namespace

// The order is the preference: queryValue stops at the first name that is found.
QStringList SysInfoStandIn::programs()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor")};
}

// *key is written only on success. Options and access play no part in the answer.
long SysInfoStandIn::openKey(std::int32_t root, const QByteArray &path, std::uint32_t, std::uint32_t, Key *key)
{
    if (root != LocalMachine)
        return NotFound;
    if (path == SysInfoLauncher::PathKeyName)
        *key = PathKey;
    else if (path == SysInfoLauncher::FolderKeyName)
        *key = FolderKey;
    else
        return NotFound;
    return 0;
}

long SysInfoStandIn::queryValue(Key key, const QByteArray &name, std::uint32_t *type, char *data,
                                std::uint32_t *size)
{
    if (key != PathKey || name != SysInfoLauncher::PathValueName)
        return NotFound;
    QString found;
    for (const QString &program : programs()) {
        found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty())
        return NotFound;
    const QByteArray value = QFile::encodeName(found) + '\0'; // stored with its closing zero
    *type = TypeText;
    // The room must be saved before *size takes the needed length, closing zero included. When it
    // is too small the caller learns the length, but data is not written.
    const std::uint32_t room = *size;
    *size = std::uint32_t(value.size());
    if (*size > room)
        return MoreData;
    std::memcpy(data, value.constData(), size_t(value.size()));
    return 0;
}

long SysInfoStandIn::closeKey(Key)
{
    return 0;
}
