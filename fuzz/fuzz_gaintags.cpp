// SPDX-License-Identifier: GPL-3.0-or-later
// The gain tag reader on any file: never a crash, never a read outside the
// file, and only gains within +-51 dB and peaks of 0 or more come out.
#include "playback/gaintags.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const TagSource source{bytes.size(), [&bytes](qint64 at, qint64 n) {
                               if (at < 0 || n < 0 || at + n > bytes.size())
                                   std::abort();
                               return QByteArray(bytes.constData() + at, n);
                           }};
    QStringList problems;
    const GainTags tags = readGainTags(source, &problems);
    for (const std::optional<double> &gain : {tags.trackGain, tags.albumGain})
        if (gain && !(std::abs(*gain) <= 51))
            std::abort();
    for (const std::optional<double> &peak : {tags.trackPeak, tags.albumPeak})
        if (peak && !(*peak >= 0 && std::isfinite(*peak)))
            std::abort();
    return 0;
}
