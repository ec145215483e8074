// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Programs this one starts for the user run in the environment the user
// gave it, not in what it changed in its own (GStreamer's plugin set, see
// gstpluginset.h). keepUsersEnvironment() is called first in main(), before
// anything changes it.
void keepUsersEnvironment();
QProcessEnvironment usersEnvironment();

// Starts program with arguments, detached, in the user's environment: the
// one place this program starts another. False when it could not start.
bool launchProgram(const QString &program, const QStringList &arguments = {});
