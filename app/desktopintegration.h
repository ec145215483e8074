// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/soundoutputchoice.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <memory>

class MainWindow;
class MediaPlayer;
class PlayerSettings;
class SettingsWindow;
class SongNotifier;
class SoundOutputDevices;
class TrayIcon;

// What the settings window sets, carried out for the run: the loudness and
// the sound output on the media player, the tray icon, and a notification
// when a song starts while the window is not the active one. With the
// settings at their defaults it leaves everything as it would be without it.
class DesktopIntegration : public QObject
{
    Q_OBJECT
public:
    // media: the real player, or none (a test's fake plays no sound).
    DesktopIntegration(PlayerSettings &settings, MainWindow &window, MediaPlayer *media, const QDBusConnection &bus,
                       QObject *parent = nullptr);
    ~DesktopIntegration() override;

    // Opens the settings window, or brings the open one to the front.
    void openSettings();
    SettingsWindow *settingsWindow() const;
    SoundOutputChoice &outputs() { return m_outputs; }
    TrayIcon &tray() { return *m_tray; }
    SongNotifier &notifier() { return *m_notifier; }
    // The server's outputs are watched from now on (the window opened, or an output is chosen).
    void watchOutputs();

private:
    void applyLoudness();
    void songHeard();

    PlayerSettings &m_settings;
    MainWindow &m_window;
    MediaPlayer *m_media;
    SoundOutputChoice m_outputs;
    std::unique_ptr<SoundOutputDevices> m_devices;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<SongNotifier> m_notifier;
    QPointer<SettingsWindow> m_settingsWindow;
};
