#pragma once

#include "playback/gstengine.h"
#include "playback/mediacomponent.h"

#include <QTimer>

class QLabel;
class QSlider;
class QToolButton;

// The media component on GStreamer, with its own face: play/pause, stop, a
// seek bar, elapsed and total time, volume, and a line for what went wrong.
// The face keeps to the top of its rectangle and to its lower corners, so
// that controls laid over the middle of its lower part stay visible.
class MediaPanel : public MediaComponent
{
    Q_OBJECT
public:
    explicit MediaPanel(QWidget *parent = nullptr);

    void setFileName(const QByteArray &path) override;
    QByteArray fileName() const override;
    void play() override;
    void stop() override;
    float currentPosition() const override;

    GstEngine *engine() { return &m_engine; }
    QString message() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onStateChanged(GstEngine::State state);
    void onError(const QString &message);
    void refreshTime();
    void layoutFace();

    GstEngine m_engine;
    QByteArray m_fileName;
    QToolButton *m_playPause;
    QToolButton *m_stop;
    QSlider *m_seek;
    QLabel *m_time;
    QLabel *m_message;
    QLabel *m_status;
    QSlider *m_volume;
    QTimer m_refresh;
};
