// SPDX-License-Identifier: GPL-3.0-or-later
// The song worker's answer to a Tags request (what its main runs for each
// one) on any file: never a crash, and always a reply the player takes,
// with nothing in it beyond what the reader lets out. Small inputs grow:
// the first byte may ask for its tail to be repeated into a file of up to
// 8 MB, so runs of blocks, frames and pages reach the worker's own bounds.
#include "playback/songjob.h"
#include "playback/songworkerprotocol.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype MaxFile = 8 << 20;

// Byte 0: bit 0 tight limits, bit 1 grow. Growing: bytes 1-2 how often the
// unit repeats (times 64), byte 3 the length of the prefix before it.
QByteArray fileOf(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.size() < 4 || !(quint8(input[0]) & 2))
        return input.mid(1);
    const qsizetype repeats = (quint8(input[1]) | quint8(input[2]) << 8) * qsizetype(64);
    const QByteArray prefix = input.mid(4, quint8(input[3]));
    const QByteArray unit = input.mid(4 + prefix.size());
    if (unit.isEmpty())
        return prefix;
    return prefix + unit.repeated(qMin(repeats, (MaxFile - prefix.size()) / unit.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int fd = ::memfd_create("fuzz-songworker", MFD_CLOEXEC);
    const QByteArray file = fileOf(data, size);
    if (fd < 0 || ::ftruncate(fd, 0) != 0
        || ::pwrite(fd, file.constData(), size_t(file.size()), 0) != ssize_t(file.size()))
        std::abort();
    SongJobLimits limits;
    if (size > 0 && (data[0] & 1)) {
        limits.tags.blockBytes = 4096;
        limits.tags.totalBytes = 65536;
        limits.tags.reads = 64;
        limits.tags.pictureBytes = 256;
        limits.tags.id3Frames = 8;
    }
    const QByteArray reply = answerSongRequest(SongRequest::Tags, fd, limits);
    if (reply.isEmpty() || reply[0] != char(SongOutcome::Done))
        std::abort();
    const std::optional<SongTags> tags = decodeTags(reply.mid(1));
    if (!tags || tags->picture.size() > limits.tags.pictureBytes || tags->lengthMs < -1)
        std::abort();
    // Whatever a worker sends, the player's side reads it without harm.
    (void)decodeTags(file);
    return 0;
}
