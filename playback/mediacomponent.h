#pragma once

#include <QByteArray>
#include <QWidget>

// The media player control: names a file, plays and stops it, reports the
// position, and tells when the media has played to its end.
//
// Contract:
// - setFileName() names the media the next play() starts; a non-empty name
//   stops what plays. fileName() returns the name last set.
// - endOfStream() is raised once each time the media plays to its end, never
//   after stop() and never for a file that cannot be played.
// - playing() is raised once the named media has really been heard: half a
//   second of it has played. A file that ends before that (a header with no
//   sound, a truncated file) raises endOfStream() without it.
// - error() is raised instead when the named file cannot be played; it comes
//   later, from the event loop, never from inside play().
// - currentPosition() is in seconds; 0 when nothing is loaded.
class MediaComponent : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setFileName(const QByteArray &path) = 0;
    virtual QByteArray fileName() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual float currentPosition() const = 0;

signals:
    void endOfStream(qint32 result);
    void playing();
    void error(const QString &message);
};
