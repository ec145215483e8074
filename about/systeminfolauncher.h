// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/registry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

// Raised by readRegistryValue for a value that holds no data at all.
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Finds the system information program through two registry places and
// starts it, or says it is unavailable. Nothing is kept between calls.
class SystemInfoLauncher
{
public:
    static const QByteArray PathKeyName;     // the program's full path ...
    static const QByteArray PathValueName;
    static const QByteArray FolderKeyName;   // ... or the folder holding it
    static const QByteArray FolderValueName;
    static const QString ProgramFile;        // the program's file in that folder
    static QString unavailable();            // the one message

    explicit SystemInfoLauncher(Registry &registry);

    // The file test (ordinary files only), the program start (the whole text
    // is the program: no shell, no splitting) and the message box.
    std::function<bool(const QString &)> fileExists;
    std::function<bool(const QString &)> startProgram;
    std::function<void(const QString &)> showMessage;

    void startSystemInfo();

    // Reads one value as text into value; false and value empty when it
    // cannot be read. A value with no data raises RegistryError; the key is
    // closed before either way out.
    bool readRegistryValue(std::int32_t root, const QByteArray &keyName, const QByteArray &valueName, QString &value);

private:
    Registry &m_registry;
};
