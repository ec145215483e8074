// SPDX-License-Identifier: GPL-3.0-or-later
// The state file's reader on any bytes a crash, a disk or a hand could leave
// there: never a crash, and what it takes for whole is written back the same.
#include "playback/resumepoint.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem;
    const std::optional<ResumePoint> point = ResumePoint::fromText(bytes, &problem);
    if (!point) {
        if (problem.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const std::optional<ResumePoint> again = ResumePoint::fromText(point->toText(), &problem);
    if (!again || !(*again == *point))
        std::abort();
    return 0;
}
