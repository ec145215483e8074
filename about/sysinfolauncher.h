#pragma once

#include "about/registry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

// Raised by GetKeyValue for a value that holds no data at all.
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Finds the system information program through two registry places and
// starts it, or says it is unavailable. Nothing is kept between calls.
class SysInfoLauncher
{
public:
    static const QByteArray PathKeyName;     // the program's full path ...
    static const QByteArray PathValueName;
    static const QByteArray FolderKeyName;   // ... or the folder holding it
    static const QByteArray FolderValueName;
    static const QString ProgramFile;        // the program's file in that folder
    static const QString Unavailable;        // the one message

    explicit SysInfoLauncher(Registry &registry);

    // The file test (ordinary files only), the program start (the whole text
    // is the program: no shell, no splitting) and the message box.
    std::function<bool(const QString &)> fileExists;
    std::function<bool(const QString &)> startProgram;
    std::function<void(const QString &)> showMessage;

    void StartSysInfo();

    // Reads one value as text into KeyVal; false and KeyVal empty when it
    // cannot be read. A value with no data raises RegistryError; the key is
    // closed before either way out.
    bool GetKeyValue(std::int32_t KeyRoot, const QByteArray &KeyName, const QByteArray &SubKeyRef, QString &KeyVal);

private:
    Registry &m_registry;
};
