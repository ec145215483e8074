// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/pathtable.h"

PathTable::PathTable() : m_slots(Capacity) {}

QByteArray PathTable::at(int p) const
{
    return isSet(p) ? *m_slots[p] : QByteArray();
}

bool PathTable::isSet(int p) const
{
    return hasSlot(p) && m_slots[p].has_value();
}

void PathTable::set(int p, QByteArray path)
{
    if (hasSlot(p))
        m_slots[p] = std::move(path);
}
