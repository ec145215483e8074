// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/traymenu.h"

#include <QObject>

class MainWindow;
class PlayerSettings;
class QSystemTrayIcon;

// The player's icon in the desktop's tray (StatusNotifierItem, as
// QSystemTrayIcon speaks it), where the desktop has one and the settings
// want it: the song that plays as its tooltip, the tray menu, a click
// showing or hiding the window; with CloseToTray, closing the window hides
// it. Where there is no tray, nothing of it is made and the window closes as
// it always does.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(MainWindow &window, const PlayerSettings &settings, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Shows or takes away the icon as the settings say now.
    void follow();
    bool isShown() const;
    TrayMenu &menu() { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainWindow &m_window;
    const PlayerSettings &m_settings;
    TrayMenu m_menu;
    QSystemTrayIcon *m_icon = nullptr;
};
