// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"
#include "playback/resumepoint.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// What the player keeps between runs besides its playlist, in the desktop's
// place for settings ($XDG_CONFIG_HOME/musicplayer/musicplayer.conf, with
// $XDG_CONFIG_DIRS's copy as a packager's defaults):
//   [Loudness] Mode=auto|track|album|off, PreampDb=0, MeasureUntagged=true
//   [Playback] Volume=100 (percent), Resume=off|paused|playing,
//              Output= (a sound output by its description; empty: the desktop's default)
//   [Desktop] TrayIcon=true, CloseToTray=false, Notify=false
// A missing, unreadable or garbled file, or a value that cannot be read,
// gives the default and a line in the log; a value out of range is clamped.
// A file that is no regular file of at most 1 MB (a FIFO, a device, a
// folder, a link) is never opened through: the defaults hold for this run,
// said once, and nothing is written to it. A value set is written to the
// file at once (the volume once it rests), through a temporary file that is
// flushed to disk and renamed over the old one.
class PlayerSettings
{
public:
    // The user's file, as above.
    PlayerSettings();
    // A file of its own (tests).
    explicit PlayerSettings(const QString &file);
    ~PlayerSettings();

    LoudnessSettings loudness() const { return m_loudness; }
    int volume() const { return m_volume; }
    // Kept at once, and written to the file soon after (and at the end).
    void setVolume(int percent);
    // Whether a start goes on where the last run was, and how.
    ResumeMode resume() const { return m_resume; }
    bool trayIcon() const { return m_trayIcon; }
    bool closeToTray() const { return m_closeToTray; }
    bool notify() const { return m_notify; }
    // The chosen output's description; empty: the desktop's default.
    QString output() const { return m_output; }

    // Each kept and written at once. The cache folder is not the file's.
    void setLoudness(const LoudnessSettings &settings);
    void setResume(ResumeMode mode);
    void setTrayIcon(bool on);
    void setCloseToTray(bool on);
    void setNotify(bool on);
    void setOutput(const QString &description);
    // Writes what is not written yet.
    void flush();

    static constexpr int DefaultVolume = 100;
    // A longer description is no sound server's.
    static constexpr int MaxOutputLength = 512;


private:
    PlayerSettings(const QString &file, const QStringList &defaults);
    void read();
    QVariant value(const char *key, QString *from) const;
    void readFlag(const char *key, bool *flag) const;
    // Written now, with what else waits to be.
    void write(const char *key);
    QVariant currentValue(const QString &key) const;

    QString m_file;
    std::unique_ptr<QSettings> m_settings; // none: the defaults, kept in memory only
    std::vector<std::unique_ptr<QSettings>> m_defaults; // a packager's, read only
    LoudnessSettings m_loudness;
    int m_volume = DefaultVolume;
    ResumeMode m_resume = ResumeMode::Off;
    bool m_trayIcon = true;
    bool m_closeToTray = false;
    bool m_notify = false;
    QString m_output;
    QStringList m_unwritten; // keys set and not yet written
    QTimer m_write;
};
