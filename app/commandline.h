// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// What the command line asks for: songs and folders to add, or an answer to
// print before any window starts.
struct CommandLine
{
    std::vector<QByteArray> paths; // absolute, as the file system's bytes, or stations' URLs as given
    bool exitNow = false;          // --help, --version or a wrong option
    int exitCode = 0;
    QString output;                // for standard output
    QString error;                 // for standard error
};

// Reads argv (argc entries): --help, --version, and files, folders or
// stations' URLs. A relative path is taken from currentFolder (bytes).
CommandLine parseCommandLine(int argc, const char *const *argv, const QByteArray &currentFolder);
