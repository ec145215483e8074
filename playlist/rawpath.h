// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The exact bytes the file system uses for path, a name as Qt shows it.
// Qt decodes names as UTF-8, so a name that is not valid UTF-8 reaches us
// with U+FFFD in place of its odd bytes; each such part is matched against
// the entries of its folder. When no single entry matches, the plain
// encoding is returned (and will not be found).
QByteArray fileSystemPath(const QString &path);
