// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/engine.h"
#include "playback/playbackclock.h"
#include "playback/songreader.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class GstSongPipeline;
struct SongRecord;
typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GError GError;

// The engine on a GStreamer playbin restricted to audio: a façade on the
// main thread (this class; its bus messages in gstenginebus.cpp) over the
// pipeline and its streaming threads (gstsongpipeline.h, where the thread model
// is written). GStreamer is started on the first play, not before, and never
// by waiting for it.
class GstEngine : public Engine
{
    Q_OBJECT
public:
    enum class Output { Automatic, Silent, Capture }; // see GstSongPipeline::Output

    explicit GstEngine(Output output = Output::Automatic, QObject *parent = nullptr);
    ~GstEngine() override;

    // Starts GStreamer on a thread of its own (gststartup.h). Call once the
    // window is on screen.
    static void warmUp();

    // What each song is and the gain it plays at (none: every song at its
    // own level, with no tags), and the gain stage's preamp (none:
    // no gain stage at all). The pipeline is made with them; set while it
    // plays, they hold from the next song read or opened (a gain stage that
    // was not there, from the next opening).
    void setSongReader(std::shared_ptr<const SongReader> reader);
    void setGainStage(std::optional<double> preampDb);
    // What Output::Automatic's sink is made of, and what the look for the
    // desktop's output tries: autoaudiosink unless a test names its own. Set
    // it before the first play.
    void setDesktopSink(std::function<GstElement *()> make);
    // The sound server's output the desktop's sound goes to, by its sink's
    // name (empty: the desktop's default). Now: a song that plays goes on
    // there from where it is; else from the next song opened or followed.
    enum class Switch { Now, AtNextSong };
    void setOutputDevice(const QByteArray &name, Switch when);
    QByteArray outputDevice() const { return m_outputDevice; }

    void setFile(const QByteArray &path, SongOrder order = SongOrder::InOrder) override;
    QByteArray file() const override { return m_file; }
    void setSequence(const SongSequence &songs) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override { return m_state; }
    qint64 position() const override;
    qint64 duration() const override { return m_duration; }
    void seek(qint64 ms) override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    QMap<QString, QString> tags() const override { return m_tags; }
    QByteArray picture() const override { return m_picture; }

    // With Output::Capture: the samples played so far (16-bit mono, native
    // order) and their rate; empty otherwise.
    QByteArray captured() const;
    int capturedRate() const;

private:
    // Commands (gstengine.cpp).
    std::unique_ptr<GstSongPipeline> newPipeline() const;
    // The desktop's sink as it is to be made now: the chosen device's, or the default.
    std::function<GstElement *()> desktopSinkMaker() const;
    // The song that plays goes on from where it is on a sink made anew.
    void switchOutputNow();
    bool ensurePipeline();
    void openSong(std::shared_ptr<SongRecord> record);
    std::shared_ptr<SongRecord> openRecord(QString *reason) const;
    // What the opened song's record says of it is what the engine shows.
    void showFacts(const SongRecord &record);
    void setState(State next);
    void halt(bool releaseOutput);
    // False when the pipeline was stuck and is abandoned.
    bool resetPipeline(bool releaseOutput);
    void reopenAt(qint64 ms);
    // The pipeline is prerolled (its bus said so): a start held for its seek goes on.
    void onPrerolled();
    void releaseHold();
    void fail(const QString &message);
    void resetOpening();
    void checkHeard(qint64 position);
    qint64 queriedPosition() const;
    void scheduleArrival();
    // The songs read ahead whose start is due (onlyWhenDue), or all of them
    // (an end or an error came first); false when one was not wanted and
    // the playing song ended there, or what a change set off stopped.
    bool arriveSongs(bool onlyWhenDue);
    void startArrived(const UpcomingSong &song);
    // Looks whether the desktop's output opens again, on a thread of its
    // own; when it does, the song goes on there from where it is.
    void retryOutput();
    void outputLooked(bool opens);
    // The desktop's output is stuck or gone: the pipeline is left to a
    // thread of its own and a silent one takes its place until the look
    // finds the output again.
    void abandonPipeline();
    // ... and the song goes on there from at, as it was (playing or paused).
    void goOnSilently(qint64 at);

    // The bus, on the main thread (gstenginebus.cpp).
    static int onBusMessage(GstBus *bus, GstMessage *message, void *self);
    void onEndOfStream();
    void onError(GstMessage *message);
    bool outputWentAway(GstMessage *message) const;
    bool retryWithLaterPlugins(const GError *err);
    // Tells the failure once the playing song's end has played (before: the
    // sink's position at the last look, -1 for none).
    void failWhenPlayedOut(GstMessage *message, qint64 before);
    // The lengths of the playing song and of those read ahead, where their decoders know them.
    void learnLengths();
    void reportError(GstMessage *message);
    void onStateChanged(GstMessage *message);
    void onElementMessage(GstMessage *message);
    void onApplicationMessage(GstMessage *message);
    void onFirstSample(qint64 runningTimeNs);

    const Output m_output;
    SteadyClock m_clock;
    std::unique_ptr<GstSongPipeline> m_pipeline;
    std::shared_ptr<const SongReader> m_reader;
    std::optional<double> m_preampDb;
    QByteArray m_file;
    SongOrder m_order = SongOrder::InOrder; // the opened song's
    State m_state = State::Stopped;
    double m_volume = 1.0;
    qint64 m_duration = 0;
    QMap<QString, QString> m_tags;
    QByteArray m_picture;
    bool m_started = false; // the pipeline played this opening
    bool m_heard = false;   // heard() sent for this opening
    // What this opening found no decoder for: audio, or only something else.
    bool m_missingAudioDecoder = false;
    bool m_missingOtherDecoder = false;
    // A decoder was missing, for the song playing or the one read ahead: a
    // song read ahead says so before it arrives, and its error may come as
    // a mere stream error after.
    bool m_decoderWanted = false;
    bool m_retriedWithLater = false;  // this song, once more with the plugins read in when wanted
    bool m_openingSampleSeen = false; // the opened file's own first sample is no song change
    bool m_silentFallback = false;    // the automatic output found no device: a new one is tried next time
    // The desktop's output did not answer in time or went away: songs play
    // silently until the look finds it again.
    bool m_outputLost = false;
    bool m_toldSilent = false;        // noSoundOutput() sent for this opening
    mutable qint64 m_lastPosition = 0; // this opening's, where the pipeline last told it
    qint64 m_startAt = 0; // a seek asked before the song was opened: where it opens
    qint64 m_seekWhenPrerolled = 0; // ... sought once the opening is prerolled
    bool m_heldForSeek = false;     // ... and held paused until prerolled there
    qint64 m_heldAt = 0;            // ... which is where it is meanwhile
    std::function<GstElement *()> m_desktopSink;
    QByteArray m_outputDevice;
    bool m_pipelineOutdated = false; // a gain stage is wanted that the pipeline was made without
    bool m_sinkOutdated = false; // the sink in place is not what the next song is to play on
    quint64 m_opening = 0;     // counts openings, so an error queued for one is dropped once another began
    quint64 m_halts = 0;       // counts stops, so an error held back is dropped after one
    quint64 m_playingSong = 0; // the number the sink gives the playing song's sound
    QTimer m_heardCheck;
    QTimer m_arrival; // the next song read ahead is due
    QTimer m_release;
    QTimer m_outputRetry; // while playing silently: is the desktop's output back?
    bool m_lookingForOutput = false;
    // This engine while it lives, for what a thread of its own reports back.
    std::shared_ptr<GstEngine *> m_alive = std::make_shared<GstEngine *>(this);
};
