// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/registry.h"

#include <QMap>
#include <QPair>

#include <cstring>

// Keys and values held in memory; counts what is opened and closed.
class FakeRegistry : public Registry
{
public:
    struct Value
    {
        std::uint32_t type = TypeText;
        QByteArray data;
    };

    // Creates the key if it is new; a second put of the same name replaces the value.
    void put(const QByteArray &key, const QByteArray &name, std::uint32_t type, const QByteArray &data)
    {
        keys[key][name] = Value{type, data};
    }
    // Indexing alone inserts the key with no values, so openKey() finds it while queryValue()
    // answers NotFound.
    void putKey(const QByteArray &key) { keys[key]; }

    // Attempts are recorded before the lookup, so a failed one raises opens but not open.
    long openKey(std::int32_t root, const QByteArray &path, std::uint32_t options, std::uint32_t access,
                 Key *key) override
    {
        ++opens;
        openedPaths << path;
        lastAccess = access;
        lastOptions = options;
        if (root != LocalMachine || !keys.contains(path))
            return NotFound;
        // A handle is the path's position counted from 1: the first successful open gives 1, the
        // second 2, even for the same path.
        handles << path;
        *key = Key(handles.size());
        ++open;
        return 0;
    }

    long queryValue(Key key, const QByteArray &name, std::uint32_t *type, char *data, std::uint32_t *size) override
    {
        const QMap<QByteArray, Value> &values = keys[handles.value(int(key) - 1)];
        if (!values.contains(name))
            return NotFound;
        const Value &v = values[name];
        bufferSizeSeen = *size;
        *type = v.type;
        // The room must be saved before size is overwritten. With 4 bytes of room and 10 of data,
        // size becomes 10, MoreData is returned and the buffer stays untouched.
        const std::uint32_t room = *size;
        *size = std::uint32_t(v.data.size());
        if (*size > room)
            return MoreData;
        std::memcpy(data, v.data.constData(), size_t(v.data.size()));
        return 0;
    }

    // Only the count changes; the path stays in handles, so later handles keep their numbering.
    long closeKey(Key) override
    {
        --open;
        return 0;
    }

    QMap<QByteArray, QMap<QByteArray, Value>> keys;
    QList<QByteArray> handles;
    QList<QByteArray> openedPaths;
    int opens = 0;
    int open = 0; // keys open right now
    std::uint32_t lastAccess = 0;
    std::uint32_t lastOptions = 99;
    std::uint32_t bufferSizeSeen = 0;
};
