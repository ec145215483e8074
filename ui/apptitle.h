// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

// The program's one title: the About window's caption and every message box.
inline QString appTitle()
{
    return QCoreApplication::translate("AppTitle", "Music Player");
}
