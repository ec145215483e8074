// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class QMenu;

// The tray's menu and what its items do, with no tray: Play/Pause, Stop,
// Next (by the play modes in force, as the media keys' Next), Show/Hide the
// window, Exit; and the song that plays, as the tray's tooltip says it.
class TrayMenu : public QObject
{
    Q_OBJECT
public:
    explicit TrayMenu(MainWindow &window, QObject *parent = nullptr);
    ~TrayMenu() override;

    QMenu *menu() const { return m_menu; }
    QAction *playPauseAction() const { return m_playPause; }
    QAction *stopAction() const { return m_stop; }
    QAction *nextAction() const { return m_next; }
    QAction *showHideAction() const { return m_showHide; }
    QAction *exitAction() const { return m_exit; }

    // The title and artist of the song that plays; the program's title when none does.
    QString toolTip() const;
    // Hidden: shown and brought to the front; else hidden, the program
    // going on until Exit.
    void toggleWindow();
    void hideWindow();
    void showWindow();

signals:
    void toolTipChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();

    MainWindow &m_window;
    QMenu *m_menu;
    QAction *m_playPause;
    QAction *m_stop;
    QAction *m_next;
    QAction *m_showHide;
    QAction *m_exit;
};
