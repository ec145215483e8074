// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The playlist's path table: slot p holds the full path of list position p,
// as the exact bytes of the file system. A reload overwrites slots 0..n-1 and
// leaves the rest as they were. Slots are made as they are first set, so a
// short list does not hold room for the longest.
class PathTable
{
public:
    static constexpr int Capacity = 10001;

    static bool hasSlot(int p) { return p >= 0 && p < Capacity; }
    // Empty when the slot holds nothing or p is no slot.
    QByteArray at(int p) const;
    bool isSet(int p) const;
    void set(int p, QByteArray path);

private:
    std::vector<std::optional<QByteArray>> m_slots;
};
