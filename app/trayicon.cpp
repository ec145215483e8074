// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/trayicon.h"

#include "app/mainwindow.h"
#include "app/playersettings.h"
#include "ui/appicon.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(MainWindow &window, const PlayerSettings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings), m_menu(window)
{
    // The menu exists for the whole life of this object, the icon only at times, hence the check.
    connect(&m_menu, &TrayMenu::toolTipChanged, this, [this](const QString &text) {
        if (m_icon)
            m_icon->setToolTip(text);
    });
    m_window.installEventFilter(this);
    follow();
}

// The icon has no parent and points to the menu owned by m_menu. It is deleted here because
// members are destroyed only after this body.
TrayIcon::~TrayIcon()
{
    m_window.removeEventFilter(this);
    delete m_icon;
}

// Can be called at any time: it acts only when the wanted state differs from the present one.
// Whether a tray exists is asked at each call, not watched.
void TrayIcon::follow()
{
    const bool wanted = m_settings.trayIcon() && QSystemTrayIcon::isSystemTrayAvailable();
    if (wanted && !m_icon) {
        m_icon = new QSystemTrayIcon(appIcon());
        m_icon->setObjectName(QStringLiteral("trayIcon"));
        m_icon->setContextMenu(m_menu.menu());
        // toolTipChanged tells only of later changes, so a new icon fetches the present text.
        m_icon->setToolTip(m_menu.toolTip());
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu.toggleWindow();
        });
        m_icon->show();
    } else if (!wanted && m_icon) {
        delete std::exchange(m_icon, nullptr);
        if (m_window.isHidden())
            m_menu.showWindow(); // nothing else would bring it back
    }
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    // Only the title bar's close: Exit closes every window on its own way out.
    if (watched == &m_window && event->type() == QEvent::Close && event->spontaneous() && isShown()
        && m_settings.closeToTray()) {
        // A close event starts out accepted; ignoring it is what stops the close, while returning
        // true keeps it from the window's own handler.
        event->ignore();
        m_menu.hideWindow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
