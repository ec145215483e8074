// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/credits.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class Registry;
class SystemInfoLauncher;

// The About window itself, built from its layout each time it opens and
// destroyed when it closes.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    AboutWindow();
    ~AboutWindow() override;

    // Shows a credit line where its step put it.
    void showCredit(const Credits &credits);

signals:
    void iconHovered();
    void systemInfoRequested();
    void creditTick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_background;
    QFrame *m_creditStrip;
    QLabel *m_creditLabel;
    QTimer *m_creditTimer;
    QPushButton *m_systemInfoButton;
    QPushButton *m_okButton;
    QLabel *m_icon;
    QLabel *m_versionLabel;
    QLabel *m_authorLabel;
    QFrame *m_rule;
    QLabel *m_disclaimerLabel;
    QLabel *m_descriptionLabel;
};

// Opens the About window: one for the run, keeping across openings whether
// the credits have been started.
class AboutOpener : public QObject
{
    Q_OBJECT
public:
    explicit AboutOpener(std::unique_ptr<Registry> registry);
    ~AboutOpener() override;

    // Opens the window without blocking; when it is open, only brings it to the front.
    void open();
    AboutWindow *window() const { return m_window; }
    SystemInfoLauncher &launcher() { return *m_launcher; }
    bool creditsStarted() const { return m_creditsStarted; }
    const Credits &credits() const { return m_credits; }

    void onIconHovered();
    void onCreditTick();

private:
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<SystemInfoLauncher> m_launcher;
    QPointer<AboutWindow> m_window;
    bool m_creditsStarted = false;
    Credits m_credits;
};
