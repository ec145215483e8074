// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mprisservice.h"

#include "app/player.h"

#include "playback/mediacomponent.h"
#include "playback/playbackcontroller.h"
#include "playlist/playlisteditor.h"
#include "playlist/playlistsession.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"
#include "ui/apptitle.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <cmath>

#include <sys/stat.h>


// Puts the player on D-Bus as an MPRIS object and turns calls from the bus into work for the
// playback, playlist and media objects. One virtual object receives the messages, picks an adaptor
// by interface name, checks the arguments and replies; work that changes something then goes
// through a queue that a timer empties in slices. News travels the other way: signals from the
// media, playback and session objects lead to announce(), which reads fresh values from an adaptor
// and sends them out. registerOn() supplies the connection name, and nothing is signalled while
// that name is empty.
const QString MprisService::ServiceName = QStringLiteral("org.mpris.MediaPlayer2.musicplayer");
const QString MprisService::ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisService::InstanceInterface = QStringLiteral("org.tidewateraudio.musicplayer.Instance");

using namespace Qt::StringLiterals;

namespace {

const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qlonglong MicrosecondsPerMs = 1000;
// How long the calls queued from the bus may hold the event loop at a time.
constexpr qint64 DrainSliceMs = 20;

// D-Bus speaks microseconds; the player, milliseconds.
qlonglong microseconds(qint64 ms)
{
    return qlonglong(ms) * MicrosecondsPerMs;
}


const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// What the bus is told of an adaptor: its interface as its class declares
// it, each slot a method, each signal a signal, each property with its type.
QString introspection(const QObject *adaptor)
{
    const QMetaObject *meta = adaptor->metaObject();
    const char *name = meta->classInfo(meta->indexOfClassInfo("D-Bus Interface")).value();
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(QLatin1String(name));
    // Starting at methodOffset() leaves out what the adaptor inherits, such as QObject's
    // deleteLater slot, which must not show up as a bus method.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Signal)
            continue;
        const bool isSignal = method.methodType() == QMetaMethod::Signal;
        xml += QStringLiteral("  <%1 name=\"%2\">").arg(isSignal ? "signal"_L1 : "method"_L1,
                                                         QLatin1String(method.name()));
        // Only incoming arguments are described. That matches handleCall(), whose reply to an
        // accepted call carries no values, so a slot with a return value would need changes in
        // both places.
        for (int a = 0; a < method.parameterCount(); ++a)
            xml += QStringLiteral("<arg name=\"%1\" type=\"%2\"%3/>")
                       .arg(QLatin1String(method.parameterNames().at(a)),
                            QLatin1String(QDBusMetaType::typeToSignature(method.parameterMetaType(a))),
                            isSignal ? QString() : QStringLiteral(" direction=\"in\""));
        xml += QStringLiteral("</%1>\n").arg(isSignal ? "signal"_L1 : "method"_L1);
    }
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        xml += QStringLiteral("  <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                   .arg(QLatin1String(property.name()),
                        QLatin1String(QDBusMetaType::typeToSignature(property.metaType())),
                        property.isWritable() ? "readwrite"_L1 : "read"_L1);
    }
    return xml + QStringLiteral("</interface>\n");
}

// Why a value cannot be written to a property: the wrong D-Bus type, or a
// value the player has no meaning for. Empty when it can.
QString refusedValue(const QString &name, const QVariant &value)
{
    // Types are compared exactly, without QVariant's conversions: a Volume of 1 sent as an integer
    // is refused, while 1.0 sent as a double passes. A property not named below is accepted with
    // any value.
    const QMetaType type = value.metaType();
    if (name == QLatin1String("Volume")) {
        if (type.id() != QMetaType::Double)
            return QStringLiteral("Volume is a double");
        // Finite numbers outside the range pass this check, because setVolume() clamps them: 1.7
        // ends up as 1.0.
        if (!std::isfinite(value.toDouble()))
            return QStringLiteral("Volume must be a number");
    } else if (name == QLatin1String("Shuffle")) {
        if (type.id() != QMetaType::Bool)
            return QStringLiteral("Shuffle is a boolean");
    } else if (name == QLatin1String("LoopStatus")) {
        if (type.id() != QMetaType::QString)
            return QStringLiteral("LoopStatus is a string");
        const QString status = value.toString();
        if (status == QLatin1String("None"))
            return QStringLiteral("The player always goes on from the last entry to the first: there is no None");
        if (status != QLatin1String("Track") && status != QLatin1String("Playlist"))
            return QStringLiteral("LoopStatus is Track or Playlist");
    } else if (name == QLatin1String("Rate")) {
        if (type.id() != QMetaType::Double)
            return QStringLiteral("Rate is a double");
        // Nought is let through because setRate() treats it as a pause. A NaN differs from both
        // numbers and so is refused.
        if (value.toDouble() != 1.0 && value.toDouble() != 0.0)
            return QStringLiteral("The player plays at the rate 1.0 only");
    }
    return QString();
}

// Why a URI handed in cannot be opened; empty when it can. The added
// song's own troubles (a missing file) are told as the window tells them.
QString refusedUri(const QString &uri)
{
    // Longer than any path: refused before it is parsed or shown.
    if (uri.size() > PATH_MAX * 3 + 16)
        return QStringLiteral("The URI is longer than a file name can be");
    if (hasStreamScheme(uri)) {
        const StreamUrl stream = streamUrl(uri);
        return stream.error;
    }
    const QUrl url(uri);
    if (!url.isLocalFile())
        return QStringLiteral("Only file:, http: and https: URIs can be opened");
    // Decoding goes to bytes, not to a QString, so a name that is not UTF-8 stays as it is on
    // disk: %E9 becomes the one byte 0xE9. OpenUri() decodes the same way, so the name checked
    // here is the name handed in.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // PATH_MAX counts the closing null byte, so a path of exactly PATH_MAX bytes is already too
    // long.
    if (path.size() >= PATH_MAX)
        return QStringLiteral("The file name is longer than the system allows");
    struct stat st;
    // A stat() that fails is no refusal, which lets a missing file through to be reported later.
    // Directories pass too; pipes, sockets and devices do not.
    if (::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return QStringLiteral("Not a plain file");
    return QString();
}

// The object on the bus. Qt's own property handling turns a wrong type into
// an internal error and writes a string to a boolean as true; this checks
// each value, answers every call before it is carried out (so no box opens
// while a caller waits), and hands the work to the adaptors.
class MprisBusObject : public QDBusVirtualObject
{
public:
    MprisBusObject(MprisService *service, QObject *root, QObject *player, QObject *instance)
        : QDBusVirtualObject(service), m_service(service),
          m_adaptors{{RootInterface, root}, {PlayerInterface, player}, {MprisService::InstanceInterface, instance}}
    {
    }

    QString introspect(const QString &) const override
    {
        QString xml;
        for (const QObject *adaptor : std::as_const(m_adaptors))
            xml += introspection(adaptor);
        return xml;
    }

    // Returning true means that a reply has been sent from here; false leaves the message to
    // QtDBus, which answers it with an error. A path that returned true without replying would
    // keep the caller waiting until its timeout.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.interface() == PropertiesInterface)
            return handleProperties(message, connection);
        QObject *adaptor = m_adaptors.value(message.interface());
        // D-Bus allows a call to leave out the interface, so the member name alone then has to
        // find the adaptor that has such a slot.
        if (!adaptor && message.interface().isEmpty())
            for (QObject *candidate : std::as_const(m_adaptors))
                if (findSlot(candidate, message.member()) >= 0)
                    adaptor = candidate;
        if (!adaptor)
            return false;
        return handleCall(adaptor, message, connection);
    }

private:
    static int findSlot(QObject *adaptor, const QString &member)
    {
        // The method type is compared as well as the name, so a signal cannot be called as if it
        // were a method. Overloads are not told apart: the first slot of that name is taken.
        const QMetaObject *meta = adaptor->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Slot && QLatin1String(meta->method(i).name()) == member)
                return i;
        return -1;
    }

    bool handleCall(QObject *adaptor, const QDBusMessage &message, const QDBusConnection &connection)
    {
        const int index = findSlot(adaptor, message.member());
        if (index < 0) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No method %1").arg(message.member())));
            return true;
        }
        const QMetaMethod method = adaptor->metaObject()->method(index);
        // The arguments in the method's own types, or the call is refused.
        QVariantList args;
        const QVariantList given = message.arguments();
        // The number of arguments and each type must match the slot exactly, with no widening:
        // Seek takes a 64-bit integer, so a 32-bit one is refused. The loop stops at the first
        // argument that does not fit.
        bool fits = given.size() == method.parameterCount();
        for (int i = 0; fits && i < given.size(); ++i) {
            const QMetaType wanted = method.parameterMetaType(i);
            QVariant arg = given[i];
            // QtDBus leaves compound types marshalled, such as the list of byte arrays that Open
            // takes. They are unpacked into the slot's own type, which works only for types
            // registered with QDBusMetaType, as the service's constructor does for that list.
            if (arg.metaType() == QMetaType::fromType<QDBusArgument>()) {
                QVariant out{wanted};
                fits = QDBusMetaType::demarshall(qvariant_cast<QDBusArgument>(arg), wanted, out.data());
                arg = out;
            }
            fits = fits && arg.metaType() == wanted;
            args << arg;
        }
        if (!fits) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("%1 takes %2").arg(message.member(), QString::fromLatin1(method.methodSignature()))));
            return true;
        }
        // File names and URIs are judged before the reply goes out, because once an empty reply is
        // sent there is no way left to tell the caller of an error.
        QString refusal;
        if (message.member() == QLatin1String("OpenUri"))
            refusal = refusedUri(args.first().toString());
        else if (message.member() == QLatin1String("Open"))
            for (const QByteArray &path : qvariant_cast<QList<QByteArray>>(args.first()))
                if (path.size() >= PATH_MAX)
                    refusal = QStringLiteral("A file name is longer than the system allows");
        if (!refusal.isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, refusal));
            return true;
        }
        connection.send(message.createReply());
        // Carried out once the answer is on its way, in the order asked.
        QPointer<QObject> target(adaptor);
        // The arguments are captured by copy because the call may run from drain(), long after
        // this message is gone.
        auto invoke = [target, method, args] {
            if (!target)
                return;
            // Entries left unfilled count as no argument. The array holds two, so a slot with a
            // third parameter would need it enlarged, along with the loop's limit and the invoke()
            // call.
            QGenericArgument a[2];
            for (int i = 0; i < args.size() && i < 2; ++i)
                a[i] = QGenericArgument(args[i].metaType().name(), args[i].constData());
            method.invoke(target, Qt::DirectConnection, a[0], a[1]);
        };
        // These slots put their songs in the same queue that carryOut() uses. Were the slot itself
        // queued, OpenUri followed by Next would run Next before the song was handed in, since the
        // song would join the queue only when the slot ran.
        if (message.member() == QLatin1String("OpenUri") || message.member() == QLatin1String("Open"))
            invoke(); // these only queue their songs
        else
            m_service->carryOut(invoke);
        return true;
    }

    bool handleProperties(const QDBusMessage &message, const QDBusConnection &connection)
    {
        const QVariantList args = message.arguments();
        const QString member = message.member();
        // Get, Set and GetAll all name the interface in their first argument. A call without
        // arguments and one with an unknown interface both end in the error below.
        QObject *adaptor = args.isEmpty() ? nullptr : m_adaptors.value(args.first().toString());
        if (!adaptor) {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface,
                                                     QStringLiteral("No such interface")));
            return true;
        }
        const QMetaObject *meta = adaptor->metaObject();
        if (member == QLatin1String("GetAll") && args.size() == 1) {
            QVariantMap all;
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
                all.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(adaptor));
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        const int index = args.size() >= 2 ? meta->indexOfProperty(args[1].toString().toLatin1().constData()) : -1;
        // indexOfProperty() searches the base classes too, so an index below the offset, such as
        // that of QObject's objectName, is as unknown to the bus as -1, which also stands for too
        // few arguments.
        if (index < meta->propertyOffset()) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No such property")));
            return true;
        }
        const QMetaProperty property = meta->property(index);
        // Reads are answered at once and do not pass through the queue, so a Get sent right after
        // a Set can still report the old value until drain() has run.
        if (member == QLatin1String("Get") && args.size() == 2) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(property.read(adaptor)))));
            return true;
        }
        if (member != QLatin1String("Set") || args.size() != 3) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        if (!property.isWritable()) {
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("Read only")));
            return true;
        }
        // Set carries its value wrapped in a D-Bus variant; it is unwrapped first so that
        // refusedValue() sees the type the caller really sent.
        const QVariant value = qvariant_cast<QDBusVariant>(args[2]).variant();
        if (const QString refusal = refusedValue(QString::fromLatin1(property.name()), value); !refusal.isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, refusal));
            return true;
        }
        // The reply says that the value was accepted, not that it has taken effect: the write
        // itself happens later, from the queue.
        connection.send(message.createReply());
        // In order with the methods sent before it.
        m_service->carryOut([adaptor, property, value] { property.write(adaptor, value); });
        return true;
    }

    MprisService *m_service;
    // Keyed by interface name, the text a message carries. The adaptors are borrowed, not owned by
    // this map.
    QHash<QString, QObject *> m_adaptors;
};

} // namespace

MprisService::MprisService(PlaylistSession &session, PlaybackController &playback, PlaylistEditor &editor,
                           MediaComponent &media, QObject *parent)
    : QObject(parent), m_session(session), m_playback(playback), m_editor(editor), m_media(media),
      m_root(new MprisRootAdaptor(this)), m_player(new MprisPlayerAdaptor(this))
{
    // Without this registration, the argument of Open could neither be described in the
    // introspection nor unpacked in handleCall().
    qDBusRegisterMetaType<QList<QByteArray>>();
    m_bus = new MprisBusObject(this, m_root, m_player, new InstanceAdaptor(this));
    // A single shot of no delay fires once the event loop comes round. Starting it again while it
    // is pending only restarts it, so a burst of queued calls shares one drain().
    m_drain.setSingleShot(true);
    m_drain.setInterval(0);
    connect(&m_drain, &QTimer::timeout, this, &MprisService::drain);
    // A virtual object has no adaptor signals relayed for it, so Seeked is built and sent by hand
    // here. Seek() and SetPosition() only emit the service's own signal.
    connect(this, &MprisService::seeked, this, [this](qlonglong position) {
        if (m_connection.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, PlayerInterface, QStringLiteral("Seeked"));
        signal << position;
        QDBusConnection(m_connection).send(signal);
    });

    // Each connection below names the properties whose getters depend on what has just changed. A
    // getter that comes to depend on something more needs its name in the matching list, or
    // clients keep showing the old value.
    const QStringList status{u"PlaybackStatus"_s, u"CanPlay"_s, u"CanPause"_s, u"CanSeek"_s};
    connect(&m_media, &MediaComponent::stateChanged, this, [this, status] { announce(PlayerInterface, status); });
    connect(&m_media, &MediaComponent::durationChanged, this,
            [this] { announce(PlayerInterface, {u"Metadata"_s, u"CanSeek"_s}); });
    connect(&m_media, &MediaComponent::tagsChanged, this, [this] { announce(PlayerInterface, {u"Metadata"_s}); });
    connect(&m_media, &MediaComponent::volumeChanged, this, [this] { announce(PlayerInterface, {u"Volume"_s}); });
    connect(&m_playback, &PlaybackController::songStarted, this, [this] {
        // Counting starts rather than files gives a song played twice two track ids, so a
        // SetPosition meant for the first run does not move the second. The count must rise before
        // announce(), which reads the id into Metadata.
        ++m_track;
        m_folderCovers.forget();
        announce(PlayerInterface, {u"Metadata"_s, u"CanGoNext"_s, u"CanGoPrevious"_s, u"CanPlay"_s});
    });
    connect(&m_session, &PlaylistSession::loaded, this,
            [this] { announce(PlayerInterface, {u"CanGoNext"_s, u"CanGoPrevious"_s, u"CanPlay"_s, u"CanPause"_s}); });
    connect(&m_playback, &PlaybackController::checkMarksChanged, this,
            [this] { announce(PlayerInterface, {u"LoopStatus"_s, u"Shuffle"_s}); });
}

// The action must not be an empty function: drain() tells the two kinds of entry apart by it and
// would take an empty one for a hand-in.
void MprisService::carryOut(std::function<void()> action)
{
    m_work.push_back({std::move(action), {}});
    m_drain.start();
}

void MprisService::handIn(std::vector<QByteArray> paths)
{
    m_work.push_back({nullptr, std::move(paths)});
    m_drain.start();
}

void MprisService::drain()
{
    // A slice at a time, so the window answers between slices whatever floods in.
    QElapsedTimer slice;
    slice.start();
    // The clock is read only between entries, so one slow action can run past the 20 ms; it is
    // never cut short.
    while (!m_work.empty() && slice.elapsed() < DrainSliceMs) {
        if (m_work.front().action) {
            // The action is moved out and its entry removed before it runs. It may queue more
            // work, or run an event loop of its own from which drain() is entered again, and
            // neither may meet the same entry a second time.
            const std::function<void()> action = std::move(m_work.front().action);
            m_work.pop_front();
            action();
            continue;
        }
        // Hand-ins in a row change the playlist once.
        std::vector<std::vector<QByteArray>> handIns;
        // Only neighbours are joined, so the order against other calls holds: with A, B, Next and
        // C queued, A and B go in together, then Next runs, then C goes in.
        while (!m_work.empty() && !m_work.front().action) {
            handIns.push_back(std::move(m_work.front().paths));
            m_work.pop_front();
        }
        playHandedIn(m_editor, m_session, m_playback, handIns);
    }
    if (!m_work.empty())
        m_drain.start();
}

bool MprisService::registerOn(const QString &connectionName)
{
    m_connection = connectionName;
    QDBusConnection bus(connectionName);
    // False means that the connection is not up or that the object could not be registered at the
    // path. Only the path is taken here; the bus name is not requested.
    return bus.isConnected() && bus.registerVirtualObject(ObjectPath, m_bus);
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
    // NoTrack is the path MPRIS reserves for having no current track.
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
    // The URL of the file's own bytes: a name that is not UTF-8 survives. A
    // station's is its own, without the user name and password.
    const bool stream = isStreamUrl(file);
    map.insert(QStringLiteral("xesam:url"), stream ? withoutUserInfo(QString::fromLatin1(file))
                                                   : QString::fromLatin1("file://" + file.toPercentEncoding("/")));
    const QMap<QString, QString> tags = m_media.tags();
    map.insert(QStringLiteral("xesam:title"), tags.value(QStringLiteral("title"), displayText(songTitle(file))));
    // MPRIS defines the artist fields as lists of strings, hence the list of one; the album is a
    // plain string.
    if (tags.contains(QStringLiteral("artist")))
        map.insert(QStringLiteral("xesam:artist"), QStringList{tags.value(QStringLiteral("artist"))});
    if (tags.contains(QStringLiteral("album")))
        map.insert(QStringLiteral("xesam:album"), tags.value(QStringLiteral("album")));
    if (tags.contains(QStringLiteral("albumArtist")))
        map.insert(QStringLiteral("xesam:albumArtist"), QStringList{tags.value(QStringLiteral("albumArtist"))});
    // toInt() yields 0 for a missing tag and for text that is not a plain number, such as "3/12",
    // so in both cases the entry is left out.
    if (const int track = tags.value(QStringLiteral("trackNumber")).toInt(); track > 0)
        map.insert(QStringLiteral("xesam:trackNumber"), track);
    // The song's own picture, else one beside it; none rather than one that cannot be read.
    QString art = tags.value(QStringLiteral("artUrl"));
    // A station has no folder to search, so its picture is passed on unchecked. For a file, a
    // picture address that is not local gives an empty path here and counts as unreadable.
    if (!stream && (art.isEmpty() || !QFileInfo(QUrl(art).toLocalFile()).isReadable())) {
        const QString beside = m_folderCovers.find(file);
        art = beside.isEmpty() ? QString() : QUrl::fromLocalFile(beside).toString();
    }
    if (!art.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), art);
    // The length is left out while it is not known; durationChanged announces Metadata again, and
    // the length then goes with it.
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
    // The new values travel in the signal itself and the list of invalidated names stays empty, so
    // clients need not ask again.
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
            QStringLiteral("audio/x-voc"),    QStringLiteral("audio/midi"),      QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/x-scpls"),  QStringLiteral("application/xspf+xml")};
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
}

QString MprisPlayerAdaptor::loopStatus() const
{
    // Without Repeat the list goes on from its last entry to its first.
    return m_service->playback().modes().repeat ? QStringLiteral("Track") : QStringLiteral("Playlist");
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    // The controller offers only a toggle, so the wish is compared with the current mode first;
    // otherwise writing Track twice would switch Repeat off again. Anything but Track counts as
    // Playlist, as refusedValue() has already refused other words.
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
    // MPRIS runs from 0.0 to 1.0 and the player from 0 to 100. Rounding matters because 0.29 * 100
    // comes out just below 29 in floating point, and a bare cast would make it 28.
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
    // A file still loaded in the media component can be played even when the list is empty.
    return m_service->session().entryCount() > 0 || !m_service->media().fileName().isEmpty();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service->media().state() != MediaComponent::State::Stopped || canPlay();
}

bool MprisPlayerAdaptor::canSeek() const
{
    // The duration is 0 while it is unknown, and then there is no range to seek in. Seek() and
    // SetPosition() both rely on this test.
    return m_service->media().state() != MediaComponent::State::Stopped && m_service->media().duration() > 0;
}

void MprisPlayerAdaptor::setRate(double rate)
{
    // A rate of nought is a pause; the player knows no other rate than 1.
    if (rate == 0.0)
        Pause();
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
    // Only a playing song is paused, so a repeated Pause does not reach the media component.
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
    // The offset is relative and may be negative; the division drops fractions of a millisecond.
    // At 10 s into a 60 s song, an offset of 90,000,000 asks for 100,000 ms and is held to 60,000,
    // and Seeked then reports the place reached, not the one asked for.
    const qint64 to =
        qBound<qint64>(0, m_service->media().currentPosition() + offset / MicrosecondsPerMs, m_service->media().duration());
    m_service->media().seek(to);
    emit m_service->seeked(microseconds(to));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &track, qlonglong position)
{
    const qint64 to = position / MicrosecondsPerMs;
    // Unlike Seek(), a position out of range is ignored, not clamped: 61,000,000 in a 60 s song
    // does nothing. The track id must match, so a request that arrives after the song has changed
    // does not move the new one.
    if (!canSeek() || track != m_service->trackId() || position < 0 || to > m_service->media().duration())
        return;
    m_service->media().seek(to);
    emit m_service->seeked(position);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    // The returns without a word are enough here for calls from the bus, because refusedUri() has
    // already answered those cases with an error.
    if (hasStreamScheme(uri)) {
        if (const StreamUrl stream = streamUrl(uri); stream.ok())
            m_service->handIn({stream.path});
        return;
    }
    const QUrl url(uri);
    if (!url.isLocalFile())
        return;
    m_service->handIn({QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())});
}

InstanceAdaptor::InstanceAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

void InstanceAdaptor::Open(const QList<QByteArray> &paths)
{
    // Raising is queued ahead of the songs, so the window is asked to come forward before they are
    // played. With no paths, that is all the call does.
    m_service->carryOut([service = m_service] { emit service->raiseRequested(); });
    if (!paths.isEmpty())
        m_service->handIn(std::vector<QByteArray>(paths.begin(), paths.end()));
}
