#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

// Plays one audio file at a time through a GStreamer playbin restricted to
// audio. GStreamer is initialised and the pipeline built on the first play,
// not before. Bus messages arrive through the GLib main context that Qt's
// event loop runs, so every signal is emitted on the UI thread.
class GstEngine : public QObject
{
    Q_OBJECT
public:
    // What counts as heard: less than this ends as if nothing had played.
    static constexpr double HeardSeconds = 0.5;

    enum class State { Stopped, Playing, Paused };
    Q_ENUM(State)
    // Automatic: the desktop's sound output. Silent: a clocked sink that
    // plays in real time and makes no sound (for tests).
    enum class Output { Automatic, Silent };

    explicit GstEngine(Output output = Output::Automatic, QObject *parent = nullptr);

    // Starts GStreamer (and, on the first start after an install, its
    // plugin registry's rebuild) on a thread of its own, so that the first
    // play need not wait for it. Call once the window is on screen.
    static void warmUp();
    ~GstEngine() override;

    // The file the next play() opens from its start; stops what plays.
    void setFile(const QByteArray &path);
    QByteArray file() const;

    // Opens the file and plays from its start when stopped, resumes when paused.
    void play();
    void pause();
    void stop();

    State state() const;
    double position() const;  // seconds, 0 when stopped
    double duration() const;  // seconds, 0 while unknown
    void seek(double seconds);
    void setVolume(double volume);  // 0..1
    double volume() const;
    // "title", "artist" and "album" of the opened file, where it has them.
    QMap<QString, QString> tags() const;

signals:
    void stateChanged(GstEngine::State state);
    void durationChanged(double seconds);
    void endOfStream();
    void playing(); // the opened file has begun to play
    // Half a second of the opened file has played; once for each opening,
    // before endOfStream() when the file is that long.
    void heard();
    // The automatic output found no sound device and plays silently; once
    // for each opening, right after playing().
    void noSoundOutput();
    void tagsChanged();
    void error(const QString &message);

private:
    struct Private;
    void setState(State state);
    void fail(const QString &message);
    bool fellBackToFakeSink() const;
    void checkHeard(double position);
    bool ensurePipeline();
    void handleBusMessage(void *message);
    static int busCallback(void *bus, void *message, void *self);

    std::unique_ptr<Private> d;
};
