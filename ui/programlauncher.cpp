// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/programlauncher.h"

#include <QProcess>

#include <optional>

namespace {

// Keeps one copy of the environment, taken at the first call of keepUsersEnvironment(), and starts
// programs with it. Later calls leave that copy alone; if none was taken, the environment current
// at the time of asking is used.
std::optional<QProcessEnvironment> &keptEnvironment()
{
    static std::optional<QProcessEnvironment> kept;
    return kept;
}

} // namespace

void keepUsersEnvironment()
{
    if (!keptEnvironment())
        keptEnvironment() = QProcessEnvironment::systemEnvironment();
}

QProcessEnvironment usersEnvironment()
{
    return keptEnvironment().value_or(QProcessEnvironment::systemEnvironment());
}

bool launchProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(usersEnvironment());
    return process.startDetached();
}
