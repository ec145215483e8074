// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/registrystandin.h"

#include "about/systeminfolauncher.h"

#include <QFile>
#include <QStandardPaths>

#include <cstring>

namespace {
// Handles are plain numbers known only to this class; neither is 0, the value the launcher starts
// its key with.
constexpr Registry::Key PathKey = 1;
constexpr Registry::Key FolderKey = 2;
} // namespace

QStringList RegistryStandIn::programs()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor")};
}

// Options and access are ignored. Paths must match the launcher's constants byte for byte, and on
// failure *key is left untouched.
long RegistryStandIn::openKey(std::int32_t root, const QByteArray &path, std::uint32_t, std::uint32_t, Key *key)
{
    if (root != LocalMachine)
        return NotFound;
    if (path == SystemInfoLauncher::PathKeyName)
        *key = PathKey;
    else if (path == SystemInfoLauncher::FolderKeyName)
        *key = FolderKey;
    else
        return NotFound;
    return 0;
}

// PATH is searched afresh on each query. The folder key opens but has no values, so the launcher's
// second try ends with its message.
long RegistryStandIn::queryValue(Key key, const QByteArray &name, std::uint32_t *type, char *data,
                                std::uint32_t *size)
{
    if (key != PathKey || name != SystemInfoLauncher::PathValueName)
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
    // Kept before *size is overwritten. The size counts the closing zero: "/usr/bin/hardinfo"
    // gives 18, and a smaller buffer gets MoreData with the needed size and no data.
    const std::uint32_t room = *size;
    *size = std::uint32_t(value.size());
    if (*size > room)
        return MoreData;
    std::memcpy(data, value.constData(), size_t(value.size()));
    return 0;
}

long RegistryStandIn::closeKey(Key)
{
    return 0;
}
