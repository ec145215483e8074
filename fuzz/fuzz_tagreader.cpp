// SPDX-License-Identifier: GPL-3.0-or-later
// The tag reader on any file: never a crash, and only gains within +-51 dB
// and peaks of 0 or more, finite, come out; the same within tight limits,
// where TagLib's reads are cut short.
#include "playback/tagreader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(const SongTags &tags, const TagReadLimits &limits)
{
    for (const std::optional<double> &gain : {tags.gains.trackGain, tags.gains.albumGain})
        if (gain && !(std::abs(*gain) <= 51))
            std::abort();
    for (const std::optional<double> &peak : {tags.gains.trackPeak, tags.gains.albumPeak})
        if (peak && !(*peak >= 0 && std::isfinite(*peak)))
            std::abort();
    if (tags.picture.size() > limits.pictureBytes || tags.lengthMs < -1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The file in memory, read through its descriptor as the player reads songs.
    static const int fd = ::memfd_create("fuzz-tagreader", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    const TagReadLimits plenty;
    check(TagReader().read(fd), plenty);
    TagReadLimits tight;
    tight.blockBytes = 512;
    tight.totalBytes = 2048;
    tight.reads = 40;
    tight.pictureBytes = 64;
    check(TagReader(TagReader::Everything, tight).read(fd), tight);
    return 0;
}
