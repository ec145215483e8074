// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/systeminfolauncher.h"

#include "ui/apptitle.h"
#include "ui/programlauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <array>

const QByteArray SystemInfoLauncher::PathKeyName("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QByteArray SystemInfoLauncher::PathValueName("PATH");
const QByteArray SystemInfoLauncher::FolderKeyName("SOFTWARE\\Microsoft\\Shared Tools Location");
const QByteArray SystemInfoLauncher::FolderValueName("MSINFO");
const QString SystemInfoLauncher::ProgramFile = QStringLiteral("/MSINFO32.EXE");

// Translated at each call rather than held in a constant, so it follows the translator installed
// at that moment.
QString SystemInfoLauncher::unavailable()
{
    return QCoreApplication::translate("SystemInfoLauncher", "System Information Is Unavailable At This Time");
}

// The three functions are defaults that can be replaced afterwards. The registry is kept by
// reference and must outlive this object.
SystemInfoLauncher::SystemInfoLauncher(Registry &registry)
    : fileExists([](const QString &path) { return QFileInfo(path).isFile(); }),
      startProgram([](const QString &program) { return launchProgram(program); }),
      showMessage([](const QString &text) {
          // exec blocks until the box is closed, so startSystemInfo returns only after the message
          // is dismissed.
          QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok);
          box.exec();
      }),
      m_registry(registry)
{
}

// Tries the full path first, then the folder plus ProgramFile. Only the second is tested for
// existence; the first relies on startProgram returning false. A value with no data in the first
// place throws, which skips the folder and leads to the message.
void SystemInfoLauncher::startSystemInfo()
{
    try {
        QString path;
        if (!readRegistryValue(Registry::LocalMachine, PathKeyName, PathValueName, path)) {
            if (!readRegistryValue(Registry::LocalMachine, FolderKeyName, FolderValueName, path)
                || !fileExists(path + ProgramFile)) {
                showMessage(unavailable());
                return;
            }
            path += ProgramFile;
        }
        if (!startProgram(path))
            showMessage(unavailable());
    } catch (...) {
        showMessage(unavailable());
    }
}

// Once the key is open, each return and the throw below close it first; a new way out must do the
// same.
bool SystemInfoLauncher::readRegistryValue(std::int32_t root, const QByteArray &keyName, const QByteArray &valueName,
                                  QString &value)
{
    Registry::Key key = 0;
    if (m_registry.openKey(root, keyName, 0, Registry::ReadAccess, &key) != 0) {
        value.clear();
        return false;
    }
    std::array<char, 1024> buffer{};
    std::uint32_t size = std::uint32_t(buffer.size());
    std::uint32_t type = 0;
    // Failure and an oversized result end alike, which also keeps size - 1 inside the buffer
    // further down.
    if (m_registry.queryValue(key, valueName, &type, buffer.data(), &size) != 0 || size > buffer.size()) {
        value.clear();
        m_registry.closeKey(key);
        return false;
    }
    if (size == 0) {
        m_registry.closeKey(key);
        throw RegistryError("the value holds no data");
    }
    // One closing zero is removed if present: 18 bytes for "/usr/bin/hardinfo" leave 17.
    const QByteArray kept(buffer.data(), buffer[size - 1] == 0 ? qsizetype(size) - 1 : qsizetype(size));
    if (type == Registry::TypeText) {
        value = QString::fromLocal8Bit(kept);
    } else if (type == Registry::TypeNumber) {
        value = QStringLiteral("&h");
        // Goes from the last byte to the first because the low byte is stored first; 2A 00 00 10
        // gives "&h1000002A", two digits a byte.
        for (qsizetype i = kept.size() - 1; i >= 0; --i)
            value += QStringLiteral("%1").arg(uchar(kept.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    m_registry.closeKey(key);
    return true;
}
