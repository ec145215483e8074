// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/resumestatefile.h"

#include "playback/ownfile.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

// Finds, reads and writes the state file, with OwnFile doing the opening and replacing. Each read
// and write opens the folder anew and works on the file relative to that descriptor. Problems go
// to the log and come back as an empty result or false, so callers carry on without a resume
// point. The category shows warnings and up by default; the info lines logged under it need
// switching on.
Q_LOGGING_CATEGORY(lcResume, "musicplayer.resume", QtWarningMsg)

namespace {

// The new files of runs killed while they wrote (named as OwnFile::replace
// names them), once a run: the player has one instance at a time.
void sweepLeftovers(int folder)
{
    // A descriptor of its own, because closedir() closes the one it was given and reading moves
    // its place; the caller goes on using folder.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        // When fdopendir() fails, it has not taken the descriptor over.
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // With the dot in front and behind, .resume.state.7.new matches while resume.state itself does
    // not.
    const QByteArray prefix = QByteArray(".") + ResumeStateFile::FileName + '.';
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix) && name.endsWith(".new") && entry->d_type == DT_REG)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

ResumeStateFile::ResumeStateFile(const QString &folder) : m_folder(folder) {}

QString ResumeStateFile::defaultFolder()
{
    // As the XDG base directories say: a relative value is to be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/musicplayer");
}

QString ResumeStateFile::filePath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(FileName);
}

std::optional<ResumePoint> ResumeStateFile::read() const
{
    // Reading does not make the folder; write() does.
    const OwnFile folder = OwnFile::folder(m_folder, false);
    if (folder.found() == OwnFile::Found::Refused)
        qCWarning(lcResume).noquote() << m_folder << "is" << folder.problem() << "- nothing is resumed";
    if (!folder.isOpen())
        return std::nullopt;
    const OwnFile file = OwnFile::open(folder.fd(), FileName, O_RDONLY, MaxBytes);
    if (file.found() == OwnFile::Found::Refused) {
        qCWarning(lcResume).noquote() << filePath() << "is" << file.problem() << "- left alone; nothing is resumed";
        return std::nullopt;
    }
    // No file yet is the normal case of a first run, so nothing is logged.
    if (!file.isOpen())
        return std::nullopt;
    QByteArray bytes;
    if (!file.readAll(&bytes)) {
        qCWarning(lcResume).noquote() << filePath() << "cannot be read; nothing is resumed";
        return std::nullopt;
    }
    QString problem;
    std::optional<ResumePoint> point = ResumePoint::fromText(bytes, &problem);
    if (!point)
        qCWarning(lcResume).noquote() << filePath() << "is garbled (" << problem << "); nothing is resumed";
    return point;
}

bool ResumeStateFile::write(const ResumePoint &point)
{
    const OwnFile folder = OwnFile::folder(m_folder, true);
    // The mark is set at the first write that gets the folder open; if the folder cannot be
    // opened, the sweep waits for a later write.
    if (folder.isOpen() && !std::exchange(m_sweptLeftovers, true))
        sweepLeftovers(folder.fd());
    // Starts as the folder's problem, for the case where replace() is not reached.
    QString problem = folder.problem();
    bool written = folder.isOpen() && OwnFile::replace(folder.fd(), FileName, point.toText(), &problem);
    // The rename itself, on disk too.
    if (written)
        ::fsync(folder.fd());
    // A song playing on a full disk would otherwise log this at every periodic write. Success
    // resets the mark: fail, fail, success, fail logs twice.
    if (!written && !std::exchange(m_toldWriteFailure, true))
        qCWarning(lcResume).noquote() << filePath() << "cannot be written (" << problem
                                      << "); where the player is will not be resumed";
    if (written)
        m_toldWriteFailure = false;
    return written;
}
