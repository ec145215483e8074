// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/gstengine.h"
#include "playback/listplayer.h"
#include "playback/mediacomponent.h"

#include <QTimer>

class QLabel;
class QSlider;
class QToolButton;

// The media component's face on GStreamer: play/pause, stop, a seek bar,
// elapsed and total time, volume, and a line for what went wrong. What it is
// named plays through its ListPlayer, an m3u's songs one after another.
// The face keeps to the top of its rectangle and to its lower corners, so
// that controls laid over the middle of its lower part stay visible.
class MediaPanel : public MediaComponent
{
    Q_OBJECT
public:
    explicit MediaPanel(GstEngine::Output output = GstEngine::Output::Automatic, QWidget *parent = nullptr);
    ~MediaPanel() override;

    void setFileName(const QByteArray &path) override;
    QByteArray fileName() const override;
    void play() override;
    void stop() override;
    qint64 currentPosition() const override;
    void setUpcoming(const QList<QByteArray> &files) override;
    void pause() override;
    State state() const override;
    qint64 duration() const override;
    void seek(qint64 ms) override;
    int volume() const override;
    void setVolume(int percent) override;
    QMap<QString, QString> tags() const override;

    GstEngine *engine() { return &m_engine; }
    // The whole text of the notice on show (a failure, or no sound output);
    // empty when none is.
    QString message() const;
    QString status() const;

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
    void connectEngine();
    void togglePlayPause();
    void showListEntry(const QByteArray &song, int number, int count, const QByteArray &list);
    void showFailure(const QString &text, const QString &title);
    bool handleKey(QKeyEvent *event);
    void onStateChanged(Playback::State state);
    void showNotice(const QString &text, bool failure);
    void hideNotice();
    void fitNotice();
    void showPlayingStatus();
    void refreshTime();
    void layoutFace();

    GstEngine m_engine;
    ListPlayer m_player;
    QByteArray m_fileName;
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
    bool m_silent = false;  // this opening plays with no sound output
};
