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
class SysInfoLauncher;

// The About window itself, built from its layout each time it opens and
// destroyed when it closes.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    AboutWindow();

    QFrame *Frame1;
    QFrame *Frame2;
    QLabel *Label2;
    QTimer *Timer1;
    QPushButton *cmdSysInfo;
    QPushButton *cmdOK;
    QLabel *picIcon;
    QLabel *Label3;
    QLabel *Label1;
    QFrame *Line1;
    QLabel *lblDisclaimer;
    QLabel *lblDescription;
};

// The About object: one for the run. It keeps flag (the credits have been
// started) across openings of its window.
class frmAbout : public QObject
{
    Q_OBJECT
public:
    explicit frmAbout(std::unique_ptr<Registry> registry);
    ~frmAbout() override;

    // Opens the window without blocking; when it is open, only brings it to the front.
    void open();
    AboutWindow *window() const { return m_window; }

    void Timer1_Timer();
    void picIcon_MouseMove();
    void StartSysInfo();

    SysInfoLauncher &launcher() { return *m_launcher; }

    qint16 flag = 0;
    Credits credits;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void showCredit();

    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<SysInfoLauncher> m_launcher;
    QPointer<AboutWindow> m_window;
};
