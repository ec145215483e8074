// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songworkerprotocol.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Repeats until the whole buffer is out, since a stream socket may accept just a part.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process. A size of 0 succeeds without a call.
bool sendAll(int socket, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Waits until socket can be read or deadline passes.
bool waitReadable(int socket, const std::optional<Clock::time_point> &deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            // One poll lasts at most 60 s and the loop goes on until the deadline: 150 s are
            // waited as 60, 60 and 30. A deadline already past gives 0, so data that is there is
            // still noticed.
            timeout = int(std::clamp<qint64>(left, 0, 60000));
        }
        pollfd p{socket, POLLIN, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // the read then tells what is wrong
        if (n == 0 && deadline && Clock::now() >= *deadline)
            return false;
    }
}

// Reads exactly size bytes; the first read takes a descriptor along when one comes.
ReceiveResult receiveAll(int socket, char *data, qsizetype size, int *fd,
                         const std::optional<Clock::time_point> &deadline)
{
    // The deadline covers the whole read, not each piece, so a peer that sends byte by byte cannot
    // stretch it. A size of 0, as for an empty body, returns Received without waiting.
    while (size > 0) {
        if (!waitReadable(socket, deadline))
            return ReceiveResult::TimedOut;
        iovec io{data, size_t(size)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = fd ? control : nullptr;
        msg.msg_controllen = fd ? sizeof control : 0;
        // MSG_CMSG_CLOEXEC marks a descriptor as it arrives, so a process spawned by another
        // thread at that moment does not keep it past its exec.
        const ssize_t n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 0)
            return ReceiveResult::Closed;
        if (n < 0)
            return errno == ECONNRESET ? ReceiveResult::Closed : ReceiveResult::Broken;
        if (fd) {
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                    continue;
                // Alignment can leave room for more than one descriptor: on 64-bit Linux the
                // header takes 16 bytes, so a length of 20 means one and 24 means two. The first
                // is kept and the others are closed, as they would leak otherwise.
                const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (size_t i = 0; i < count; ++i) {
                    int received;
                    // Copied bytewise because the control data need not be aligned for an int.
                    std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                    if (*fd < 0)
                        *fd = received;
                    else
                        ::close(received);
                }
            }
            // A descriptor already stored in *fd stays with the caller here; receiveSongMessage
            // closes it.
            if (msg.msg_flags & MSG_CTRUNC)
                return ReceiveResult::Broken;
            fd = nullptr; // only with the first byte
        }
        data += n;
        size -= n;
    }
    return ReceiveResult::Received;
}

// The tags' fields in order: texts and bytes as a u32 length and that many
// bytes (texts in UTF-8), numbers little-endian, an optional as a byte
// (0 or 1) and then its value when it has one, the problems as a count and
// the texts. A length is checked against what is left before anything is made.
class FieldWriter
{
public:
    void bytes(const QByteArray &value)
    {
        // The text "abc" becomes 7 bytes: 3, 0, 0, 0 and then its three letters.
        number<quint32>(quint32(value.size()));
        m_out += value;
    }
    void text(const QString &value) { bytes(value.toUtf8()); }
    template<typename T>
    void number(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian<T>(value, raw);
        m_out.append(raw, qsizetype(sizeof raw));
    }
    void optional(const std::optional<double> &value)
    {
        number<quint8>(value ? 1 : 0);
        if (value)
            number<double>(*value);
    }
    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
};

// Reads what FieldWriter wrote, in the same order. The first failure sticks: later reads return
// zeros or empty values without moving, so a caller can read all fields and check ok() once at the
// end. It keeps a reference, so the bytes must outlive it.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_in.size(); }

    template<typename T>
    T number()
    {
        if (!take(sizeof(T)))
            return T{};
        // take() has already moved m_at past the value, so it is read from behind: a quint32 at
        // offset 0 leaves m_at at 4 and is read at 4 - 4.
        return qFromLittleEndian<T>(m_in.constData() + m_at - qsizetype(sizeof(T)));
    }
    QByteArray bytes()
    {
        // A length that could not be read is 0, and take() still fails then because m_ok is false.
        const quint32 length = number<quint32>();
        if (!take(length))
            return {};
        return m_in.mid(m_at - qsizetype(length), qsizetype(length));
    }
    QString text() { return QString::fromUtf8(bytes()); }
    std::optional<double> optional()
    {
        const quint8 has = number<quint8>();
        // Only 0 and 1 are valid marks, so that one value has one encoding.
        if (has > 1)
            m_ok = false;
        return has == 1 ? std::optional(number<double>()) : std::nullopt;
    }

private:
    // Compares against what is left instead of adding to m_at, so a length near the top of the
    // quint32 range cannot overflow or cause a large allocation.
    bool take(quint64 size)
    {
        if (!m_ok || size > quint64(m_in.size() - m_at)) {
            m_ok = false;
            return false;
        }
        m_at += qsizetype(size);
        return true;
    }
    const QByteArray &m_in;
    qsizetype m_at = 0;
    bool m_ok = true;
};

} // namespace

bool sendSongMessage(int socket, const SongMessage &message)
{
    // Zeroed, which also sets the two bytes at 6 and 7 that the receiver requires to be 0. A
    // Measure request with serial 258 and no body is 0 0 0 0, 1, 3, 0 0, 2 1 0 0.
    char header[SongMessageHeader] = {};
    qToLittleEndian<quint32>(quint32(message.body.size()), header);
    header[4] = char(SongWorkerVersion);
    header[5] = char(message.kind);
    qToLittleEndian<quint32>(message.serial, header + 8);
    iovec io{header, sizeof header};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    // The descriptor goes with the first sendmsg only. If that call takes just part of the header,
    // the rest is sent plainly by sendAll and the descriptor is not passed twice.
    if (message.fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &message.fd, sizeof(int));
    }
    ssize_t n;
    do
        n = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    return sendAll(socket, header + n, qsizetype(sizeof header) - n)
        && sendAll(socket, message.body.constData(), message.body.size());
}

ReceiveResult receiveSongMessage(int socket, quint32 maxBody, SongMessage *message,
                                 std::optional<Clock::time_point> deadline)
{
    char header[SongMessageHeader];
    // Reset before anything can fail, so the caller can test fd after any result. On failure it is
    // closed here and is -1 again; on Received it belongs to the caller.
    message->fd = -1;
    ReceiveResult result = receiveAll(socket, header, sizeof header, &message->fd, deadline);
    auto fail = [message](ReceiveResult why) {
        if (message->fd >= 0)
            ::close(message->fd);
        message->fd = -1;
        return why;
    };
    if (result != ReceiveResult::Received)
        return fail(result);
    const quint32 length = qFromLittleEndian<quint32>(header);
    const quint8 kind = quint8(header[5]);
    // The length is checked before the body is resized, so a peer cannot make this side allocate
    // more than maxBody.
    if (quint8(header[4]) != SongWorkerVersion || header[6] || header[7] || length > maxBody
        || kind > quint8(SongRequest::Measure))
        return fail(ReceiveResult::Broken);
    message->kind = SongRequest(kind);
    message->serial = qFromLittleEndian<quint32>(header + 8);
    message->body.resize(qsizetype(length));
    // The same deadline goes on from the header. No descriptor is accepted with the body.
    result = receiveAll(socket, message->body.data(), message->body.size(), nullptr, deadline);
    return result == ReceiveResult::Received ? result : fail(result);
}

// The order of the fields is the format: nothing in the bytes names them, so a change here needs
// the same change in decodeTags and a new SongWorkerVersion.
QByteArray encodeTags(const SongTags &tags)
{
    FieldWriter out;
    for (const QString *text : {&tags.title, &tags.artist, &tags.album, &tags.albumArtist})
        out.text(*text);
    out.number<qint32>(tags.trackNumber);
    out.number<qint32>(tags.discNumber);
    out.number<qint64>(tags.lengthMs);
    out.bytes(tags.picture);
    out.text(tags.pictureMimeType);
    for (const std::optional<double> *gain :
         {&tags.gains.trackGain, &tags.gains.trackPeak, &tags.gains.albumGain, &tags.gains.albumPeak})
        out.optional(*gain);
    out.number<quint32>(quint32(tags.problems.size()));
    for (const QString &problem : tags.problems)
        out.text(problem);
    return out.result();
}

std::optional<SongTags> decodeTags(const QByteArray &bytes)
{
    FieldReader in(bytes);
    SongTags tags;
    for (QString *text : {&tags.title, &tags.artist, &tags.album, &tags.albumArtist})
        *text = in.text();
    tags.trackNumber = in.number<qint32>();
    tags.discNumber = in.number<qint32>();
    tags.lengthMs = in.number<qint64>();
    tags.picture = in.bytes();
    tags.pictureMimeType = in.text();
    for (std::optional<double> *gain :
         {&tags.gains.trackGain, &tags.gains.trackPeak, &tags.gains.albumGain, &tags.gains.albumPeak})
        *gain = in.optional();
    const quint32 problems = in.number<quint32>();
    // Stops at the first text that fails, so a huge count with no texts behind it costs one round
    // and not billions.
    for (quint32 i = 0; i < problems && in.ok(); ++i)
        tags.problems << in.text();
    // Left-over bytes are refused as well as missing ones.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    // What the reader lets out, and nothing else, whoever sent it.
    for (const std::optional<double> &gain : {tags.gains.trackGain, tags.gains.albumGain})
        if (gain && !(std::abs(*gain) <= 51))
            return std::nullopt;
    for (const std::optional<double> &peak : {tags.gains.trackPeak, tags.gains.albumPeak})
        if (peak && !(*peak >= 0 && std::isfinite(*peak)))
            return std::nullopt;
    if (tags.picture.size() > TagReadLimits().pictureBytes)
        return std::nullopt;
    return tags;
}

QByteArray encodeGain(const MeasuredGain &gain)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<double>(gain.gainDb, bytes.data());
    qToLittleEndian<double>(gain.peak, bytes.data() + 8);
    return bytes;
}

// Expects the bare 16 bytes, gain at 0 and peak at 8, so the outcome byte must be off already, as
// it is in the body that ask() returns. Unlike a tag's peak, a measured peak of 0 is refused.
std::optional<MeasuredGain> decodeGain(const QByteArray &bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    const MeasuredGain gain{qFromLittleEndian<double>(bytes.constData()), qFromLittleEndian<double>(bytes.constData() + 8)};
    if (!(std::abs(gain.gainDb) <= 51) || !(gain.peak > 0 && std::isfinite(gain.peak)))
        return std::nullopt;
    return gain;
}
