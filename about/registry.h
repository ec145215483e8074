// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// Reading one value from a registry of keys, in the form of the Win32 calls
// the launcher is written against. Every call returns 0 on success.
class Registry
{
public:
    using Key = std::uintptr_t;

    static constexpr std::int32_t LocalMachine = std::int32_t(0x80000002u); // HKEY_LOCAL_MACHINE
    static constexpr std::uint32_t ReadAccess = 0x2003F; // read control + the six key rights
    static constexpr std::uint32_t TypeText = 1;          // REG_SZ
    static constexpr std::uint32_t TypeNumber = 4;        // REG_DWORD, low byte first
    static constexpr long NotFound = 2;                   // ERROR_FILE_NOT_FOUND
    static constexpr long MoreData = 234;                 // ERROR_MORE_DATA

    virtual ~Registry() = default;
    virtual long openKey(std::int32_t root, const QByteArray &path, std::uint32_t options, std::uint32_t access,
                         Key *key) = 0;
    // Fills at most *size bytes of data; sets *type and *size to the value's.
    virtual long queryValue(Key key, const QByteArray &name, std::uint32_t *type, char *data,
                            std::uint32_t *size) = 0;
    virtual long closeKey(Key key) = 0;
};
