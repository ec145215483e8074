#pragma once

#include <QObject>

class MediaComponent;
class QAction;
class QLabel;
class player;
struct Module1;

// What plays: starting the chosen entry, the now-playing marquee, the play
// modes and what follows the end of a song. Wired to the main window's list,
// caption, menu items and timers.
class PlaybackControl : public QObject
{
    Q_OBJECT
public:
    // How a start was asked for; each runs the start steps in its own order.
    enum class Caller { DoubleClick, Enter, EndOfMedia, Intro };

    PlaybackControl(Module1 &module, player &window);

    // Starts the entry selected in the list; nothing when none is.
    void StartSong(Caller caller);

    void slist_DblClick();
    void slist_KeyUp(int keyCode);
    void stop_Click();
    void rep_Click(bool wasChecked);
    void ipay_Click(bool wasChecked);
    void rplay_Click(bool wasChecked);
    void Timer1_Timer();
    void Timer2_Timer();
    void mp_EndOfStream();
    void mp_Error();

    qint16 scrollpos = 0;
    qint16 lastindex = 0;
    int failuresInARow() const { return m_failures; }

signals:
    void deleteRequested();
    void message(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTitle();
    int entryCount() const;

    Module1 &m_module;
    player &m_window;
    MediaComponent *m_mp;
    int m_failures = 0;
    int m_pressedKey = 0; // the Enter or Delete key that went down in the list, until it is let go
};
