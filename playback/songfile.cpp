// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gst/gst.h>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where GStreamer's FluidSynth decoder looks for a General MIDI sound bank.
const char *const SoundBankFolder = "/usr/share/sounds/sf2";

bool isMidi(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".mid") || lower.endsWith(".midi") || lower.endsWith(".kar");
}

bool hasSoundBank()
{
    const QDir folder(QString::fromLatin1(SoundBankFolder));
    for (const QFileInfo &bank : folder.entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.SF2")}, QDir::Files))
        if (bank.isReadable())
            return true;
    return false;
}

QString notFound()
{
    return QCoreApplication::translate("SongFile", "The file was not found.");
}

QString noDecoder()
{
    return QCoreApplication::translate("SongFile", "No decoder for this audio format is installed.");
}

QString openFailure(int error)
{
    return error == ENOENT || error == ENOTDIR ? notFound() : cannotBeRead();
}

} // namespace

QString cannotBeRead()
{
    return QCoreApplication::translate("SongFile", "The file cannot be read.");
}

QString notAudio()
{
    return QCoreApplication::translate("SongFile", "This is not an audio file.");
}

SongFile::SongFile(SongFile &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SongFile &SongFile::operator=(SongFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

SongFile::~SongFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SongFile SongFile::open(const QByteArray &path, QString *reason)
{
    // A device is not even opened: opening some of them does something.
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        *reason = openFailure(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = notAudio();
        return {};
    }
    // Without a sound bank the MIDI decoder has nothing to play with.
    if (isMidi(path) && !hasSoundBank()) {
        *reason = QCoreApplication::translate(
            "SongFile", "No General MIDI sound bank is installed (for example the package timgm6mb-soundfont).");
        return {};
    }
    // Non-blocking, so a pipe put in its place since opens at once, and is
    // then seen for what it is.
    SongFile file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.m_fd < 0) {
        *reason = openFailure(errno);
        return {};
    }
    if (::fstat(file.m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = notAudio();
        return {};
    }
    ::fcntl(file.m_fd, F_SETFL, ::fcntl(file.m_fd, F_GETFL) & ~O_NONBLOCK);
    reason->clear();
    return file;
}

QByteArray SongFile::uri() const
{
    // GStreamer's file source opens the open file again through /proc, so
    // demuxers can read where they like (the end of an Ogg, to trim it to
    // the sample); its descriptor source reads only from start to end.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    const QByteArray fd = QByteArray::number(m_fd);
    return procFds ? "file:///proc/self/fd/" + fd : "fd://" + fd;
}

QString describeFailure(const GError *err)
{
    if (err->domain == GST_RESOURCE_ERROR) {
        switch (err->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return notFound();
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return cannotBeRead();
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_BUSY:
        case GST_RESOURCE_ERROR_FAILED:
            return QCoreApplication::translate("SongFile", "No sound output is available.");
        default:
            break;
        }
    }
    if (err->domain == GST_STREAM_ERROR) {
        switch (err->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return notAudio();
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            return noDecoder();
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
            return QCoreApplication::translate("SongFile", "The file is damaged or not an audio file.");
        default:
            break;
        }
    }
    if (err->domain == GST_CORE_ERROR && err->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return noDecoder();
    return QString::fromUtf8(err->message);
}
