// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/registry.h"

#include <QStringList>

// What stands in for the system registry here: the key of the information
// program's path answers with the first information program found on PATH;
// the key of its folder holds nothing.
class RegistryStandIn : public Registry
{
public:
    // Looked for on PATH in this order.
    static QStringList programs();

    long openKey(std::int32_t root, const QByteArray &path, std::uint32_t options, std::uint32_t access,
                 Key *key) override;
    long queryValue(Key key, const QByteArray &name, std::uint32_t *type, char *data,
                    std::uint32_t *size) override;
    long closeKey(Key key) override;
};
