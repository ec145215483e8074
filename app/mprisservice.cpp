// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mprisservice.h"

#include "playback/mediacomponent.h"
#include "playback/playbackcontroller.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"
#include "playlist/songtitle.h"
#include "ui/apptitle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QUrl>

#include <cmath>


const QString MprisService::ServiceName = QStringLiteral("org.mpris.MediaPlayer2.musicplayer");
const QString MprisService::ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisService::InstanceInterface = QStringLiteral("org.tidewateraudio.musicplayer.Instance");

namespace {

const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qlonglong MicrosecondsPerMs = 1000;

// D-Bus speaks microseconds; the player, milliseconds.
qlonglong microseconds(qint64 ms)
{
    return qlonglong(ms) * MicrosecondsPerMs;
}

} // namespace

MprisService::MprisService(PlaylistSession &session, PlaybackController &playback, PlaylistEditor &editor,
                           MediaComponent &media, QObject *parent)
    : QObject(parent), m_session(session), m_playback(playback), m_editor(editor), m_media(media),
      m_root(new MprisRootAdaptor(this)), m_player(new MprisPlayerAdaptor(this))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    new InstanceAdaptor(this);

    const QStringList status{"PlaybackStatus", "CanPlay", "CanPause", "CanSeek"};
    connect(&m_media, &MediaComponent::stateChanged, this, [this, status] { announce(PlayerInterface, status); });
    connect(&m_media, &MediaComponent::durationChanged, this,
            [this] { announce(PlayerInterface, {"Metadata", "CanSeek"}); });
    connect(&m_media, &MediaComponent::tagsChanged, this, [this] { announce(PlayerInterface, {"Metadata"}); });
    connect(&m_media, &MediaComponent::volumeChanged, this, [this] { announce(PlayerInterface, {"Volume"}); });
    connect(&m_playback, &PlaybackController::songStarted, this, [this] {
        ++m_track;
        announce(PlayerInterface, {"Metadata", "CanGoNext", "CanGoPrevious", "CanPlay"});
    });
    connect(&m_session, &PlaylistSession::loaded, this,
            [this] { announce(PlayerInterface, {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"}); });
    connect(&m_playback, &PlaybackController::checkMarksChanged, this,
            [this] { announce(PlayerInterface, {"LoopStatus", "Shuffle"}); });
}

bool MprisService::registerOn(const QString &connectionName)
{
    m_connection = connectionName;
    QDBusConnection bus(connectionName);
    return bus.isConnected() && bus.registerObject(ObjectPath, this);
}

QString MprisService::playbackStatus() const
{
    switch (m_media.state()) {
    case MediaComponent::State::Playing:
        return QStringLiteral("Playing");
    case MediaComponent::State::Paused:
        return QStringLiteral("Paused");
    case MediaComponent::State::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QDBusObjectPath MprisService::trackId() const
{
    if (m_playback.currentFile().isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/tidewateraudio/musicplayer/track/%1").arg(m_track));
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    const QByteArray file = m_playback.currentFile();
    if (file.isEmpty())
        return map;
    // The URL of the file's own bytes: a name that is not UTF-8 survives.
    map.insert(QStringLiteral("xesam:url"), QString::fromLatin1("file://" + file.toPercentEncoding("/")));
    const QMap<QString, QString> tags = m_media.tags();
    map.insert(QStringLiteral("xesam:title"), tags.value(QStringLiteral("title"), displayText(songTitle(file))));
    if (tags.contains(QStringLiteral("artist")))
        map.insert(QStringLiteral("xesam:artist"), QStringList{tags.value(QStringLiteral("artist"))});
    if (tags.contains(QStringLiteral("album")))
        map.insert(QStringLiteral("xesam:album"), tags.value(QStringLiteral("album")));
    if (m_media.duration() > 0)
        map.insert(QStringLiteral("mpris:length"), microseconds(m_media.duration()));
    return map;
}

void MprisService::announce(const QString &interface, const QStringList &names)
{
    QObject *adaptor = interface == PlayerInterface ? static_cast<QObject *>(m_player)
                       : interface == RootInterface ? static_cast<QObject *>(m_root)
                                                    : nullptr;
    if (m_connection.isEmpty() || !adaptor)
        return;
    QVariantMap changed;
    for (const QString &name : names)
        changed.insert(name, adaptor->property(name.toLatin1().constData()));
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    QDBusConnection(m_connection).send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::identity() const
{
    return appTitle();
}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/wav"),      QStringLiteral("audio/x-wav"),     QStringLiteral("audio/mpeg"),
            QStringLiteral("audio/x-mp3"),    QStringLiteral("audio/x-ms-wma"),  QStringLiteral("audio/basic"),
            QStringLiteral("audio/x-voc"),    QStringLiteral("audio/midi"),      QStringLiteral("audio/x-mpegurl")};
}

void MprisRootAdaptor::Raise()
{
    emit m_service->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    emit m_service->quitRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service)
{
    setAutoRelaySignals(false);
    connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return m_service->playback().modes().repeat ? QStringLiteral("Track") : QStringLiteral("None");
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    // No loop over the whole list: Playlist is taken as None.
    const bool repeat = status == QLatin1String("Track");
    if (m_service->playback().modes().repeat != repeat)
        m_service->playback().toggleRepeat();
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_service->playback().modes().random;
}

void MprisPlayerAdaptor::setShuffle(bool on)
{
    // Random Play toggles by its mark, which Intro Play may have cleared
    // while the mode stayed on: at most two toggles bring the mode round.
    PlaybackController *playback = &m_service->playback();
    for (int i = 0; i < 2 && playback->modes().random != on; ++i)
        playback->toggleRandomPlay();
}

double MprisPlayerAdaptor::volume() const
{
    return m_service->media().volume() / 100.0;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_service->media().setVolume(int(std::lround(qBound(0.0, volume, 1.0) * 100)));
}

qlonglong MprisPlayerAdaptor::position() const
{
    return microseconds(m_service->media().currentPosition());
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service->session().entryCount() > 0;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service->session().entryCount() > 0;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_service->session().entryCount() > 0 || !m_service->media().fileName().isEmpty();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service->media().state() != MediaComponent::State::Stopped || canPlay();
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_service->media().state() != MediaComponent::State::Stopped && m_service->media().duration() > 0;
}

void MprisPlayerAdaptor::Next()
{
    m_service->playback().next();
}

void MprisPlayerAdaptor::Previous()
{
    m_service->playback().previous();
}

void MprisPlayerAdaptor::Pause()
{
    if (m_service->media().state() == MediaComponent::State::Playing)
        m_service->media().pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    if (m_service->media().state() == MediaComponent::State::Playing)
        m_service->media().pause();
    else
        m_service->playback().playOrResume();
}

void MprisPlayerAdaptor::Stop()
{
    m_service->playback().stop();
}

void MprisPlayerAdaptor::Play()
{
    m_service->playback().playOrResume();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    if (!canSeek())
        return;
    const qint64 to =
        qBound<qint64>(0, m_service->media().currentPosition() + offset / MicrosecondsPerMs, m_service->media().duration());
    m_service->media().seek(to);
    emit m_service->seeked(microseconds(to));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &track, qlonglong position)
{
    const qint64 to = position / MicrosecondsPerMs;
    if (!canSeek() || track != m_service->trackId() || position < 0 || to > m_service->media().duration())
        return;
    m_service->media().seek(to);
    emit m_service->seeked(position);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    m_service->editor().addPaths({path}, true);
}

InstanceAdaptor::InstanceAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

void InstanceAdaptor::Open(const QList<QByteArray> &paths)
{
    emit m_service->raiseRequested();
    if (!paths.isEmpty())
        m_service->editor().addPaths(std::vector<QByteArray>(paths.begin(), paths.end()), true);
}
