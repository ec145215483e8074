// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamfaultserver.h"

#include <QTcpSocket>
#include <QtEndian>

#include <cmath>

namespace {

// Samples a second, mono and 16 bits wide, so a second of sound is 16000 bytes.
constexpr int Rate = 8000;
// One tick makes 8000 * 50 / 1000 = 400 samples, 800 bytes, just what a listener plays in that
// time.
constexpr int FeedMs = 50;
// What a station sends at once to a new listener: Icecast's burst-size, 64 KiB.
constexpr int BurstMs = 4000;

QByteArray wavHeader()
{
    // An endless WAV: the sizes say as much as they can.
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h += "RIFF";
    // This size is 36 above the data size further down, as the 44-byte header requires: it counts
    // what follows this field, including the rest of the header.
    u32(0xfffffff0u);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(Rate);
    u32(Rate * 2);
    u16(2);
    u16(16);
    h += "data";
    u32(0xffffffccu);
    return h;
}

// The counter belongs to the caller and is moved on here, so the next piece of a stream goes on at
// the phase where the last one ended.
QByteArray tone(quint64 &sample, int count)
{
    QByteArray out(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i, ++sample) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440.0 * double(sample) / Rate));
        qToLittleEndian(v, out.data() + 2 * i);
    }
    return out;
}

} // namespace

// The title count starts at once, while the sound waits for listen() to start m_feed. The count is
// shared by the listeners, so a late one joins at the current number.
StreamFaultServer::StreamFaultServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StreamFaultServer::onConnection);
    m_feed.setInterval(FeedMs);
    connect(&m_feed, &QTimer::timeout, this, &StreamFaultServer::feed);
    m_titleTick.setInterval(1000);
    connect(&m_titleTick, &QTimer::timeout, this, [this] { ++m_titleCount; });
    m_titleTick.start();
}

StreamFaultServer::~StreamFaultServer()
{
    // The sockets go with the server, after the lists their signals would touch.
    m_server.close();
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        // abort() emits disconnected at once, and the handler from onConnection() would then edit
        // the lists and emit a signal from an object being destroyed.
        socket->disconnect(this);
        socket->abort();
    }
}

bool StreamFaultServer::listen()
{
    // Port 0 lets the system pick a free one the first time. The number is kept, so a listen()
    // after stop() asks for the same port and old URLs stay good.
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    m_feed.start();
    return true;
}

void StreamFaultServer::stop()
{
    // The port closes before the connections are cut, so a client that reconnects at once is
    // refused.
    m_server.close();
    dropAll();
}

QByteArray StreamFaultServer::url(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + path;
}

void StreamFaultServer::dropAll()
{
    // The lists are emptied before the sockets are aborted, because each abort runs the
    // disconnected handler, which removes entries from the same lists and would upset a loop over
    // them.
    const QList<Stream> streams = std::exchange(m_streams, {});
    for (const Stream &stream : streams)
        stream.socket->abort();
    const QList<QTcpSocket *> pending = std::exchange(m_pending, {});
    for (QTcpSocket *socket : pending)
        socket->abort();
}

void StreamFaultServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_pending << socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.removeAll(socket);
            m_streams.removeIf([socket](const Stream &s) { return s.socket == socket; });
            // The socket is still emitting its signal here, so it can't be deleted directly.
            socket->deleteLater();
            emit connectionClosed();
        });
    }
}

void StreamFaultServer::onReadable(QTcpSocket *socket)
{
    // A socket that has become a stream has left m_pending, and what its client sends later is
    // ignored.
    if (!m_pending.contains(socket) || !socket->canReadLine())
        return;
    // The request may come in pieces, so it is peeked at and left in the buffer until the blank
    // line that ends its headers is there. That line must lie within the first 16384 bytes.
    QByteArray request = socket->peek(16384);
    if (!request.contains("\r\n\r\n"))
        return;
    request = socket->readAll();
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // "GET /hop/2 HTTP/1.0" gives "/hop/2"; a line without a second word gives an empty path,
    // which answer() treats as a plain stream.
    const QByteArray path = words.value(1);
    const bool icy = request.toLower().contains("\r\nicy-metadata: 1");
    ++m_requests;
    emit requested(path);
    answer(socket, path, icy);
}

void StreamFaultServer::answer(QTcpSocket *socket, const QByteArray &path, bool icy)
{
    auto status = [socket](int code, const QByteArray &reason, const QByteArray &headers = {}) {
        socket->write("HTTP/1.0 " + QByteArray::number(code) + ' ' + reason + "\r\n" + headers
                      + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        // This closes after the written bytes have gone out, where abort() would throw them away.
        socket->disconnectFromHost();
    };
    auto redirect = [&](const QByteArray &to) { status(302, "Found", "Location: " + to + "\r\n"); };
    const int code = m_answerAll ? m_answerAll : path == "/404" ? 404 : path == "/410" ? 410 : path == "/500" ? 500 : 0;
    if (code) {
        status(code, code == 404 ? "Not Found" : code == 410 ? "Gone" : "Error");
    } else if (path == "/silent") {
        // keeps it open and says nothing
    } else if (path == "/loop") {
        redirect("/loop");
    } else if (path == "/file") {
        redirect(m_fileTarget);
    } else if (path.startsWith("/hop/")) {
        // /hop/2 leads to /hop/1, /hop/0 and then /plays, three redirects in all. Text that is no
        // number counts as 0.
        const int left = path.mid(5).toInt();
        redirect(left > 0 ? "/hop/" + QByteArray::number(left - 1) : QByteArray("/plays"));
    } else {
        startStream(socket, path, icy);
    }
}

void StreamFaultServer::startStream(QTcpSocket *socket, const QByteArray &path, bool icy)
{
    m_pending.removeAll(socket);
    Stream stream;
    stream.socket = socket;
    stream.icy = icy;
    stream.titles = path == "/titles";
    stream.bigMetadata = path == "/bigmeta";
    stream.endlessHeader = path == "/endless";
    // The header promises this interval to the client, so setTitlesEveryBlock() has to be called
    // before the listener connects.
    stream.untilMetadata = m_metaInterval;
    if (stream.endlessHeader) {
        socket->write("HTTP/1.0 200 OK\r\nX-Endless: ");
    } else {
        QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: audio/x-wav\r\nicy-name: Fault Station\r\n";
        if (icy)
            head += "icy-metaint: " + QByteArray::number(m_metaInterval) + "\r\n";
        socket->write(head + "\r\n");
        QByteArray audio = wavHeader() + tone(stream.samples, Rate * BurstMs / 1000);
        // With metadata every 4000 bytes, the 44 + 64000 bytes here carry 16 blocks and leave 3956
        // bytes to the next. The stream joins the list afterwards, so that feed() goes on from
        // these counts.
        send(stream, audio);
    }
    m_streams << stream;
}

void StreamFaultServer::feed()
{
    for (Stream &stream : m_streams) {
        // That is about 16 seconds of sound. The sample counter stands still meanwhile, so the
        // tone later resumes where it stopped.
        if (stream.socket->bytesToWrite() > 256 * 1024)
            continue; // a client that does not read is not fed
        if (stream.endlessHeader) {
            stream.socket->write(QByteArray(4096, 'x'));
            continue;
        }
        send(stream, tone(stream.samples, Rate * FeedMs / 1000));
    }
}

QByteArray StreamFaultServer::metadataBlock(Stream &stream)
{
    QByteArray title = m_title;
    if (stream.titles && m_titlesEveryBlock)
        ++m_titleCount;
    if (stream.titles)
        title = "Artist " + QByteArray::number(m_titleCount) + " - Song " + QByteArray::number(m_titleCount);
    if (stream.bigMetadata) {
        title = "Big\x01Meta\x07 - ";
        while (title.size() < 4000)
            title += "Long\x1bTitle\t";
    }
    // A lone zero byte is a block of length 0, meaning that the title is unchanged. lastTitle is
    // kept per stream, so a new listener is told the current title in its first block.
    if (title == stream.lastTitle && !stream.bigMetadata)
        return QByteArray(1, '\0');
    stream.lastTitle = title;
    ++m_titlesSent;
    QByteArray text = "StreamTitle='" + title + "';";
    // The length byte counts units of 16 bytes and holds at most 255, so the text can't pass 4080
    // bytes.
    text = text.left(255 * 16);
    // Rounded up: the default title makes 40 bytes of text, hence 3 blocks, 8 bytes of padding and
    // 49 bytes sent with the length byte.
    const int blocks = int((text.size() + 15) / 16);
    text.append(QByteArray(blocks * 16 - text.size(), '\0'));
    return char(blocks) + text;
}

void StreamFaultServer::send(Stream &stream, QByteArray audio)
{
    if (!stream.icy) {
        stream.socket->write(audio);
        return;
    }
    while (!audio.isEmpty()) {
        // Sound is cut where the next block is due, and the rest of the distance is carried over
        // to the next call. The interval must be above zero, or audio would never get shorter.
        const qint64 now = qMin<qint64>(audio.size(), stream.untilMetadata);
        stream.socket->write(audio.left(now));
        audio.remove(0, now);
        stream.untilMetadata -= now;
        if (stream.untilMetadata == 0) {
            stream.socket->write(metadataBlock(stream));
            stream.untilMetadata = m_metaInterval;
        }
    }
}
