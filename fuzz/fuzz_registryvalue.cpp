// SPDX-License-Identifier: GPL-3.0-or-later
// The registry value reader on any answer a registry could give: never a
// crash, never a read past the 1024-byte buffer, the key always closed.
#include "about/registry.h"
#include "about/systeminfolauncher.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Answers from the fuzzer's bytes: whether the key opens, the status, type
// and claimed size of the value, then its data.
class FuzzedRegistry : public Registry
{
public:
    FuzzedRegistry(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    long openKey(std::int32_t, const QByteArray &, std::uint32_t, std::uint32_t, Key *key) override
    {
        if (byte(0) & 1)
            return NotFound;
        *key = 7;
        ++open;
        return 0;
    }
    long queryValue(Key key, const QByteArray &, std::uint32_t *type, char *data, std::uint32_t *size) override
    {
        if (key != 7)
            std::abort();
        const long status = byte(1) % 4 == 0 ? NotFound : byte(1) % 4 == 1 ? MoreData : 0;
        *type = byte(2) % 3 == 0 ? TypeText : byte(2) % 3 == 1 ? TypeNumber : byte(3);
        const std::size_t available = m_size > 6 ? m_size - 6 : 0;
        const std::uint32_t claimed = std::uint32_t(byte(4) | (byte(5) << 8)); // may lie about the size
        const std::size_t copied = std::min<std::size_t>({available, *size, claimed});
        if (copied > 0)
            std::memcpy(data, m_data + 6, copied);
        *size = claimed;
        return status;
    }
    long closeKey(Key key) override
    {
        if (key != 7)
            std::abort();
        --open;
        return 0;
    }

    int open = 0;

private:
    std::uint8_t byte(std::size_t i) const { return i < m_size ? m_data[i] : 0; }
    const std::uint8_t *m_data;
    std::size_t m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedRegistry registry(data, size);
    SystemInfoLauncher launcher(registry);
    QString value = QStringLiteral("stale");
    try {
        const bool read = launcher.readRegistryValue(Registry::LocalMachine, SystemInfoLauncher::PathKeyName,
                                                     SystemInfoLauncher::PathValueName, value);
        if (!read && !value.isEmpty())
            std::abort(); // a value that cannot be read leaves nothing behind
    } catch (const RegistryError &) {
    }
    if (registry.open != 0)
        std::abort(); // every key opened is closed, whichever way out
    return 0;
}
