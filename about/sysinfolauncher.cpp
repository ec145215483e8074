/*
 * Looks up the system information program in a registry and starts it, showing one fixed message
 * when that fails. StartSysInfo drives the work: it asks GetKeyValue for the full path, then for a
 * folder to which the file name is added. The file test, program start and message go through
 * replaceable functions that the constructor fills with Qt defaults. The registry is held by
 * reference and must outlive the launcher.
 */
#include "about/sysinfolauncher.h"

#include "app/apptitle.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include <array>

const QByteArray SysInfoLauncher::PathKeyName("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QByteArray SysInfoLauncher::PathValueName("PATH");
const QByteArray SysInfoLauncher::FolderKeyName("SOFTWARE\\Microsoft\\Shared Tools Location");
const QByteArray SysInfoLauncher::FolderValueName("MSINFO");
const QString SysInfoLauncher::ProgramFile = QStringLiteral("/MSINFO32.EXE");
const QString SysInfoLauncher::Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

SysInfoLauncher::SysInfoLauncher(Registry &registry)
    : fileExists([](const QString &path) { return QFileInfo(path).isFile(); }),
      startProgram([](const QString &program) { return QProcess::startDetached(program, {}); }),
      showMessage([](const QString &text) {
          QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok);
          box.exec();
      }),
      m_registry(registry)
{
}

// Only a path built from the folder is tested for existence; a full path goes straight to
// startProgram, whose false result brings up the message. A first value with no data throws, so
// the folder is not tried then.
void SysInfoLauncher::StartSysInfo()
{
    try {
        QString path;
        if (!GetKeyValue(Registry::LocalMachine, PathKeyName, PathValueName, path)) {
            if (!GetKeyValue(Registry::LocalMachine, FolderKeyName, FolderValueName, path)
                || !fileExists(path + ProgramFile)) {
                showMessage(Unavailable);
                return;
            }
            path += ProgramFile;
        }
        if (!startProgram(path))
            showMessage(Unavailable);
    } catch (...) {
        showMessage(Unavailable);
    }
}

bool SysInfoLauncher::GetKeyValue(std::int32_t KeyRoot, const QByteArray &KeyName, const QByteArray &SubKeyRef,
                                  QString &KeyVal)
{
    Registry::Key key = 0;
    if (m_registry.openKey(KeyRoot, KeyName, 0, Registry::ReadAccess, &key) != 0) {
        KeyVal.clear();
        return false;
    }
    std::array<char, 1024> buffer{};
    std::uint32_t size = std::uint32_t(buffer.size());
    std::uint32_t type = 0;
    // The size test also protects the buffer[size - 1] access below, should a registry report
    // success with a size over 1024.
    if (m_registry.queryValue(key, SubKeyRef, &type, buffer.data(), &size) != 0 || size > buffer.size()) {
        KeyVal.clear();
        m_registry.closeKey(key);
        return false;
    }
    if (size == 0) {
        m_registry.closeKey(key);
        throw RegistryError("the value holds no data");
    }
    // Drops at most one closing zero, since a text may be stored with or without it.
    const QByteArray kept(buffer.data(), buffer[size - 1] == 0 ? qsizetype(size) - 1 : qsizetype(size));
    if (type == Registry::TypeText) {
        KeyVal = QString::fromLocal8Bit(kept);
    } else if (type == Registry::TypeNumber) {
        KeyVal = QStringLiteral("&h");
        // The low byte is stored first, so reading from the end gives the usual order: bytes 0D 00
        // 01 80 become "&h8001000D".
        for (qsizetype i = kept.size() - 1; i >= 0; --i)
            KeyVal += QStringLiteral("%1").arg(uchar(kept.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    m_registry.closeKey(key);
    return true;
}
