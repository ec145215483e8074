// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// A small HTTP radio station of the tests' own, on 127.0.0.1, that shows
// what a real server cannot be made to: the request's path picks it.
//   /plays     an endless WAV stream (8 kHz mono), icy-name "Fault Station",
//              StreamTitle as setTitle() says, four seconds of sound at once
//   /titles    the same, its title changing every second
//   /bigmeta   the same, with the largest ICY metadata block there is,
//              full of control characters
//   /silent    accepts, reads the request, sends nothing
//   /endless   a status line, then one header that never ends
//   /404 /410 /500   that answer
//   /loop      redirects to itself, for ever
//   /file      redirects to a file: URL (fileTarget())
//   /hop/N     redirects to /hop/N-1, and /hop/0 to /plays
// dropAll() cuts every connection; stop() closes the port (refused) and
// listen() opens the same port again.
class StreamFaultServer : public QObject
{
    Q_OBJECT
public:
    explicit StreamFaultServer(QObject *parent = nullptr);
    ~StreamFaultServer() override;

    bool listen();
    void stop();
    quint16 port() const { return m_port; }
    QByteArray url(const QByteArray &path) const;

    void setTitle(const QByteArray &title) { m_title = title; }
    // /titles changes its title at every metadata block, which comes every
    // interval bytes of sound, rather than every second.
    void setTitlesEveryBlock(int interval) { m_metaInterval = interval; m_titlesEveryBlock = true; }
    int titlesSent() const { return m_titlesSent; }
    void setFileTarget(const QByteArray &fileUrl) { m_fileTarget = fileUrl; }
    // From now on, every path answers this status (0: as its path says).
    void answerAll(int status) { m_answerAll = status; }
    void dropAll();

    int openConnections() const { return int(m_streams.size() + m_pending.size()); }
    int requests() const { return m_requests; }

signals:
    void requested(const QByteArray &path);
    void connectionClosed();

private:
    struct Stream
    {
        QTcpSocket *socket = nullptr;
        bool icy = false;
        bool titles = false;
        bool bigMetadata = false;
        bool endlessHeader = false;
        qint64 untilMetadata = 0;
        quint64 samples = 0;
        QByteArray lastTitle;
    };

    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path, bool icy);
    void startStream(QTcpSocket *socket, const QByteArray &path, bool icy);
    void feed();
    void send(Stream &stream, QByteArray audio);
    QByteArray metadataBlock(Stream &stream);

    QTcpServer m_server;
    quint16 m_port = 0;
    QByteArray m_title = "Fault Artist - First Song";
    QByteArray m_fileTarget = "file:///etc/hostname";
    int m_answerAll = 0;
    int m_requests = 0;
    int m_titleCount = 0;
    int m_titlesSent = 0;
    int m_metaInterval = 4000;
    bool m_titlesEveryBlock = false;
    QList<QTcpSocket *> m_pending;
    QList<Stream> m_streams;
    QTimer m_feed;
    QTimer m_titleTick;
};
