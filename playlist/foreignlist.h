// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Whether path names a playlist of another program's kind that is spread
// into the playlist when handed in: .pls or .xspf, any case.
bool isForeignList(const QByteArray &path);

struct ForeignList
{
    // In order: stream URLs as the list gives them (not yet checked, see
    // streamUrl()) and absolute file paths (file: URIs decoded, relative
    // names taken from the list's folder; not yet looked at).
    std::vector<QByteArray> entries;
    QStringList refused; // entries of any other kind, as they may be shown
    bool cut = false;    // it lists more than the playlist can hold; the rest is left out
    QString error;       // why the list cannot be read; empty when it can
};

// The entries of a .pls ([playlist], FileN=) or an .xspf (the first
// location of each track) on the disk. Bounded: a file too large to be a
// list, no plain file, malformed XML or an XML document type (and so any
// entity of its own) is refused whole; nothing is fetched from the network.
ForeignList readForeignList(const QByteArray &path);
