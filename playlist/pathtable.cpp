// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/pathtable.h"

QByteArray PathTable::at(int p) const
{
    return isSet(p) ? *m_slots[p] : QByteArray();
}

bool PathTable::isSet(int p) const
{
    // hasSlot() goes first: a negative p would become a huge index in the cast.
    return hasSlot(p) && std::size_t(p) < m_slots.size() && m_slots[p].has_value();
}

void PathTable::set(int p, QByteArray path)
{
    if (!hasSlot(p))
        return;
    if (std::size_t(p) >= m_slots.size())
        m_slots.resize(std::size_t(p) + 1);
    // Slots skipped by the resize stay unset.
    m_slots[p] = std::move(path);
}
