// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's one title: the About window's caption and every message box.
inline QString appTitle()
{
    return QStringLiteral("Music Player");
}
