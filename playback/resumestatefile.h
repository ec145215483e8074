// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/resumepoint.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcResume)

// The file that keeps where the player was, in the desktop's place for
// state ($XDG_STATE_HOME/musicplayer/resume.state, ~/.local/state when the
// variable is unset). It is the player's own: a link, a FIFO or anything
// but a regular file of at most MaxBytes there is left alone, and a write
// goes through a new file, flushed to disk and renamed over it, so that a
// crash at any moment leaves the old or the new one whole.
class ResumeStateFile
{
public:
    // In folder (made when first written).
    explicit ResumeStateFile(const QString &folder);

    static QString defaultFolder();
    static constexpr qint64 MaxBytes = 64 * 1024;
    static constexpr const char *FileName = "resume.state";

    QString filePath() const;
    // None when there is none, or (said in the log) it cannot be read whole.
    std::optional<ResumePoint> read() const;
    // False when it could not be written (said once in the log).
    bool write(const ResumePoint &point);

private:
    QString m_folder;
    bool m_toldWriteFailure = false;
    bool m_sweptLeftovers = false;
};
