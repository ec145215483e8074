// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/mediacomponent.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The media component's face: play/pause, stop, a seek bar, elapsed and
// total time, volume, and a line for what went wrong. It shows and drives
// the component it is given and plays nothing itself. The face keeps to the
// top of its rectangle and to its lower corners, so that controls laid over
// the middle of its lower part stay visible.
class MediaPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPanel(MediaComponent &media, QWidget *parent = nullptr);
    ~MediaPanel() override;

    MediaComponent &media() const { return m_media; }
    // The whole text of the notice on show (a failure, or no sound output);
    // empty when none is.
    QString message() const;
    QString status() const;
    // A notice of the player's own (not of the component), shown as the others are.
    void showNote(const QString &text);
    // Shown in place of the state while it lasts (a sort reading tags);
    // empty: the state again.
    void showActivity(const QString &text);

    // How long a notice stays on show once something plays again.
    static constexpr int NoticeMs = 6000;
    void setNoticeMs(int ms) { m_noticeHold.setInterval(ms); }

    // Keys of the panel: how far an arrow seeks, and how much it turns the volume.
    static constexpr qint64 SeekStepMs = 5000;
    static constexpr int VolumeStepPercent = 5;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFace();
    void connectFace();
    void connectMedia();
    void seek(qint64 ms);
    void setVolume(int percent);
    void togglePlayPause();
    // What the component's status says now, as it changed from what was shown.
    void showStatus();
    void showListEntry(const PlaybackStatus &entry);
    void showFailure(const QString &text, const QString &title);
    bool handleKey(QKeyEvent *event);
    void onStateChanged(Playback::State state);
    void showNotice(const QString &text, bool failure);
    void hideNotice();
    void fitNotice();
    void showPlayingStatus();
    void setStatusText(const QString &text);
    void refreshTime();
    void layoutFace();

    MediaComponent &m_media;
    PlaybackStatus m_shown; // the component's status, as last shown
    QToolButton *m_playPause;
    QToolButton *m_stop;
    QSlider *m_seek;
    QLabel *m_time;
    QLabel *m_message;
    QLabel *m_status;
    QSlider *m_volume;
    QTimer m_refresh;
    QTimer m_noticeHold;
    QString m_notice;       // the notice's whole text; the label may show it shortened
    QString m_failedName;   // the failed file's title, shortened first when the notice is too long
    bool m_noticeIsFailure = false;
    QString m_stateText; // what the state line says when no activity is shown
    QString m_activity;
};
