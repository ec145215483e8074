// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopintegration.h"

#include "app/mainwindow.h"
#include "app/playersettings.h"
#include "app/settingswindow.h"
#include "app/songnotifier.h"
#include "app/trayicon.h"
#include "playback/mediapanel.h"
#include "playback/mediaplayer.h"
#include "playback/soundoutputdevices.h"
#include "playlist/songtitle.h"

// Device lists go into m_outputs and the switch to make comes out as one of two signals. Both
// sides are connected before choose(), so that whatever it emits already has its receiver.
DesktopIntegration::DesktopIntegration(PlayerSettings &settings, MainWindow &window, MediaPlayer *media,
                                       const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_settings(settings), m_window(window), m_media(media),
      m_devices(std::make_unique<SoundOutputDevices>()), m_notifier(std::make_unique<SongNotifier>(bus))
{
    connect(&window, &MainWindow::settingsRequested, this, &DesktopIntegration::openSettings);
    m_tray = std::make_unique<TrayIcon>(window, settings);
    connect(window.media(), &MediaComponent::playing, this, &DesktopIntegration::songHeard);

    connect(m_devices.get(), &SoundOutputDevices::devicesChanged, &m_outputs, &SoundOutputChoice::setDevices);
    if (m_media) {
        // The lambda needs both this object and the player. The connection ends with whichever
        // goes first: the sender is a member here and m_media is the context object.
        connect(&m_outputs, &SoundOutputChoice::switchNow, m_media,
                [this](const QByteArray &name) { m_media->setOutputDevice(name, true); });
        connect(&m_outputs, &SoundOutputChoice::switchAtNextSong, m_media,
                [this](const QByteArray &name) { m_media->setOutputDevice(name, false); });
    }
    connect(&m_outputs, &SoundOutputChoice::chosenGone, this, [this](const QString &description) {
        m_window.mediaPanel()->showNote(tr("%1 is gone: playing on the desktop's default").arg(description));
    });
    m_outputs.choose(settings.output());
    // Only a chosen output needs the server's list before the window is opened.
    if (!settings.output().isEmpty())
        watchOutputs();
}

DesktopIntegration::~DesktopIntegration()
{
    // The settings window has no parent, and it was given m_settings and m_outputs, so it goes
    // before the members do. After a close the pointer is null and the delete does nothing.
    delete m_settingsWindow.data();
}

SettingsWindow *DesktopIntegration::settingsWindow() const
{
    // Null before the first opening and again after each close.
    return m_settingsWindow;
}

void DesktopIntegration::watchOutputs()
{
    m_devices->start();
}

void DesktopIntegration::openSettings()
{
    watchOutputs();
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_settings, m_outputs);
        // Closing deletes the window and clears the QPointer, so the next opening builds and
        // connects a new one. An open window skips this branch, which keeps its signals connected
        // once.
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_settingsWindow, &SettingsWindow::loudnessChanged, this, &DesktopIntegration::applyLoudness);
        connect(m_settingsWindow, &SettingsWindow::outputChanged, this,
                [this] { m_outputs.choose(m_settings.output()); });
        connect(m_settingsWindow, &SettingsWindow::trayIconChanged, m_tray.get(), &TrayIcon::follow);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

// Reads the loudness from the settings, so they must hold the new value before loudnessChanged is
// emitted.
void DesktopIntegration::applyLoudness()
{
    if (m_media)
        m_media->setLoudness(m_settings.loudness());
}

void DesktopIntegration::songHeard()
{
    // The window in front shows the song already.
    if (!m_settings.notify() || m_window.isActiveWindow())
        return;
    const MediaComponent *media = m_window.media();
    const QMap<QString, QString> tags = media->tags();
    const QByteArray song = media->status().song.isEmpty() ? media->fileName() : media->status().song;
    // The fallback covers a missing title tag only. A missing artist or artUrl goes on as an empty
    // string.
    const QString title = tags.value(QStringLiteral("title"), displayText(songTitle(song)));
    m_notifier->notify(title, tags.value(QStringLiteral("artist")), tags.value(QStringLiteral("artUrl")));
}
