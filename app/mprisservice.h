// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/coverart.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <deque>
#include <functional>

#include <vector>

class MediaComponent;
class MprisPlayerAdaptor;
class QDBusVirtualObject;
class MprisRootAdaptor;
class PlaybackController;
class PlaylistEditor;
class PlaylistSession;

// The player on the session bus: MPRIS2 for the desktop's media keys and
// sound menu, and a method of its own that a second start hands its files to.
// Made from the playlist session and the controllers; what only a window can
// do (raise, quit) it asks for in signals.
class MprisService : public QObject
{
    Q_OBJECT
public:
    static const QString ServiceName;  // org.mpris.MediaPlayer2.musicplayer
    static const QString ObjectPath;   // /org/mpris/MediaPlayer2
    static const QString InstanceInterface;

    MprisService(PlaylistSession &session, PlaybackController &playback, PlaylistEditor &editor,
                 MediaComponent &media, QObject *parent = nullptr);

    // Puts the objects on the bus (the name is taken by the caller).
    bool registerOn(const QString &connectionName);

    PlaylistSession &session() { return m_session; }
    PlaybackController &playback() { return m_playback; }
    PlaylistEditor &editor() { return m_editor; }
    MediaComponent &media() { return m_media; }
    QVariantMap metadata() const;
    QString playbackStatus() const;
    QDBusObjectPath trackId() const;

    // Sends PropertiesChanged of interface for the names given, with their values now.
    void announce(const QString &interface, const QStringList &names);
    // What a call from the bus asks for, carried out after it was answered,
    // in order; songs handed in are added and the first played
    // (playHandedIn()).
    void carryOut(std::function<void()> action);
    void handIn(std::vector<QByteArray> paths);
    // Calls answered and not yet carried out.
    int waitingCalls() const { return int(m_work.size()); }

signals:
    void seeked(qlonglong position);
    void raiseRequested();
    void quitRequested();

private:
    PlaylistSession &m_session;
    PlaybackController &m_playback;
    PlaylistEditor &m_editor;
    MediaComponent &m_media;
    MprisRootAdaptor *m_root;
    MprisPlayerAdaptor *m_player;
    QDBusVirtualObject *m_bus; // what the session bus talks to
    struct Work
    {
        std::function<void()> action; // none: a hand-in of paths
        std::vector<QByteArray> paths;
    };
    void drain();
    std::deque<Work> m_work;
    QTimer m_drain;
    QString m_connection;
    int m_track = 0; // counts songs started, for the track's id
    mutable FolderCovers m_folderCovers; // looked again at each song's start
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService *service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const { return QStringLiteral("musicplayer"); }
    // icy and icyx are taken as http.
    QStringList supportedUriSchemes() const
    {
        return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("icy"),
                QStringLiteral("icyx")};
    }
    QStringList supportedMimeTypes() const;

public slots:
    void Raise();
    void Quit();

private:
    MprisService *m_service;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const { return m_service->playbackStatus(); }
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    double rate() const { return 1.0; }
    void setRate(double rate);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &track, qlonglong position);
    void OpenUri(const QString &uri);

signals:
    void Seeked(qlonglong position);

private:
    MprisService *m_service;
};

// A second start hands its files here.
class InstanceAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tidewateraudio.musicplayer.Instance")
public:
    explicit InstanceAdaptor(MprisService *service);

public slots:
    // Adds the paths as the command line does and plays the first file; no
    // paths only raises the window.
    void Open(const QList<QByteArray> &paths);

private:
    MprisService *m_service;
};
