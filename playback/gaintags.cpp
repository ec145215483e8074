// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gaintags.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds a song's loudness gains and peaks in its tags, without decoding sound. The descriptor
// overload of readGainTags() wraps pread() in a TagSource; the other reads an ID3v2 tag first,
// then looks at the four bytes after it to choose the FLAC, Ogg or APEv2 reader. The readers hand
// names and raw values to a Collector, which parses them, checks their range and fills each slot
// once, so what is read earlier wins. Reads go through readAt(), which cuts them to the file's
// size; a result shorter than asked for is how the readers notice a cut-off file.
constexpr double MaxGainDb = 51.0;
// A tag is read up to this much; what lies beyond (a large picture) is not.
constexpr qint64 MaxTagBytes = 4 << 20;
// Opus's R128 gains are to -23 LUFS, ReplayGain 2.0's to -18 LUFS.
constexpr double R128ToReplayGainDb = 5.0;

// Big-endian, at most four bytes: 01 02 gives 258. The caller must have checked that the bytes are
// there.
quint32 be(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b.at(at))) | quint32(quint8(b.at(at + 1))) << 8 | quint32(quint8(b.at(at + 2))) << 16
        | quint32(quint8(b.at(at + 3))) << 24;
}

quint32 synchsafe(const QByteArray &b, qsizetype at)
{
    // Seven bits count in each byte, as ID3v2 writes sizes: 00 00 02 01 is 2 * 128 + 1 = 257.
    return quint32(b.at(at) & 0x7f) << 21 | quint32(b.at(at + 1) & 0x7f) << 14 | quint32(b.at(at + 2) & 0x7f) << 7
        | quint32(b.at(at + 3) & 0x7f);
}

QByteArray deunsynchronise(QByteArray data)
{
    // Every 0xFF 0x00 was written for 0xFF.
    return data.replace(QByteArrayLiteral("\xff\x00"), QByteArrayLiteral("\xff"));
}

// Takes each tag's first value; later ones of the same name are ignored.
class Collector
{
public:
    Collector(QStringList *problems, bool opus = false) : m_problems(problems), m_opus(opus) {}

    void add(const QByteArray &name, const QByteArray &value)
    {
        // Names are compared without regard to case, since taggers write both
        // replaygain_track_gain and REPLAYGAIN_TRACK_GAIN.
        const QByteArray key = name.trimmed().toUpper();
        if (m_opus) {
            // Opus carries its own gains; ReplayGain's names are not for it.
            if (key == "R128_TRACK_GAIN")
                take(m_tags.trackGain, key, value, parseR128Gain);
            else if (key == "R128_ALBUM_GAIN")
                take(m_tags.albumGain, key, value, parseR128Gain);
            return;
        }
        if (key == "REPLAYGAIN_TRACK_GAIN")
            take(m_tags.trackGain, key, value, parseGain);
        else if (key == "REPLAYGAIN_TRACK_PEAK")
            take(m_tags.trackPeak, key, value, parsePeak);
        else if (key == "REPLAYGAIN_ALBUM_GAIN")
            take(m_tags.albumGain, key, value, parseGain);
        else if (key == "REPLAYGAIN_ALBUM_PEAK")
            take(m_tags.albumPeak, key, value, parsePeak);
    }

    // "KEY=value" entries of a Vorbis comment block.
    void addVorbisComment(const QByteArray &block)
    {
        qsizetype at = 0;
        // Reads a four-byte little-endian length and moves past it; false when fewer than four
        // bytes are left.
        auto length = [&](quint32 *out) {
            if (at + 4 > block.size())
                return false;
            *out = le32(block, at);
            at += 4;
            return true;
        };
        quint32 n = 0;
        if (!length(&n) || n > quint32(block.size() - at))
            return;
        at += n; // the vendor's name
        quint32 count = 0;
        if (!length(&count))
            return;
        // The count is only an upper limit: one larger than the block holds ends at the first
        // length that no longer fits.
        for (quint32 i = 0; i < count; ++i) {
            if (!length(&n) || n > quint32(block.size() - at))
                return;
            const QByteArray entry = block.mid(at, n);
            at += n;
            const qsizetype eq = entry.indexOf('=');
            // An entry with no '=' or with nothing before it is passed over; further '=' signs
            // belong to the value.
            if (eq > 0)
                add(entry.left(eq), entry.mid(eq + 1));
        }
    }

    GainTags tags() const { return m_tags; }

private:
    using Parser = std::optional<double> (*)(const QByteArray &, QString *);
    void take(std::optional<double> &slot, const QByteArray &key, const QByteArray &value, Parser parse)
    {
        // Only a value that parsed fills the slot. After a refused one the slot is still open, so
        // a later tag of the same name can fill it.
        if (slot)
            return;
        QString problem;
        slot = parse(value, &problem);
        if (!slot && m_problems)
            m_problems->append(QStringLiteral("%1 \"%2\": %3")
                                   .arg(QString::fromLatin1(key), QString::fromUtf8(value.left(40)), problem));
    }

    QStringList *m_problems;
    bool m_opus;
    GainTags m_tags;
};

QByteArray readAt(const TagSource &source, qint64 offset, qint64 length)
{
    // Out of range gives empty bytes, so callers may pass offsets computed from the file, even
    // negative ones. Subtracting in the line below avoids an overflow of offset + length.
    if (offset < 0 || length <= 0 || offset >= source.size)
        return {};
    return source.read(offset, qMin(length, source.size - offset));
}

QByteArray textOf(const QByteArray &bytes, char encoding)
{
    // ID3v2 text encodings: 0 is Latin-1, 1 is UTF-16 with a byte order mark, 2 is UTF-16
    // big-endian without one; other values pass through as UTF-8.
    if (encoding == 1 || encoding == 2) {
        bool little = false;
        qsizetype from = 0;
        if (encoding == 1 && bytes.size() >= 2) {
            // FF FE marks little-endian, so FF FE 41 00 becomes "A"; any other mark is read as
            // big-endian.
            little = quint8(bytes.at(0)) == 0xff && quint8(bytes.at(1)) == 0xfe;
            from = 2;
        }
        QString text;
        for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
            const char16_t unit = little ? char16_t(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8)
                                         : char16_t(quint8(bytes.at(i)) << 8 | quint8(bytes.at(i + 1)));
            text.append(QChar(unit));
        }
        return text.toUtf8();
    }
    return encoding == 0 ? QString::fromLatin1(bytes).toUtf8() : bytes;
}

// A TXXX frame's description and value.
void addUserText(Collector &tags, const QByteArray &frame)
{
    if (frame.isEmpty())
        return;
    const char encoding = frame.at(0);
    const bool wide = encoding == 1 || encoding == 2;
    qsizetype end = 1;
    // Finds the zero that ends the description. In UTF-16 it is two zero bytes that begin on a
    // unit boundary: in 00 41 01 00 00 00 after the encoding byte, the zeros at offsets 4 and 5
    // straddle two units, and the terminator is at 5 and 6.
    while (end < frame.size() && !(frame.at(end) == 0 && (!wide || (end + 1 < frame.size() && frame.at(end + 1) == 0
                                                                      && (end - 1) % 2 == 0))))
        ++end;
    if (end >= frame.size())
        return;
    QByteArray value = textOf(frame.mid(end + (wide ? 2 : 1)), encoding);
    // A frame may hold several values parted by zeros; the first is used.
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value.truncate(nul);
    tags.add(textOf(frame.mid(1, end - 1), encoding), value);
}

// An RVA2 frame ("track" or "album"): its master volume's adjustment, in
// 1/512 dB, and its peak.
void addRelativeVolume(Collector &tags, const QByteArray &frame)
{
    const qsizetype end = frame.indexOf('\0');
    if (end < 0)
        return;
    const QByteArray which = frame.left(end).toLower();
    if (which != "track" && which != "album")
        return;
    // Each entry is a channel byte, a signed 16-bit gain, the peak's width in bits, then the peak
    // itself. Entries for other channels are stepped over until the master volume is found.
    for (qsizetype at = end + 1; at + 4 <= frame.size();) {
        const int channel = frame.at(at);
        // The cast restores the sign: FB 00 is -1280, which is -2.5 dB.
        const double gain = qint16(be(frame, at + 1, 2)) / 512.0;
        const int bits = quint8(frame.at(at + 3));
        // Rounded up to whole bytes: 9 to 16 bits take two.
        const int peakBytes = (bits + 7) / 8;
        if (at + 4 + peakBytes > frame.size())
            return;
        if (channel == 1) { // the master volume
            // Passed on as text under the ReplayGain names, so the range checks and the
            // first-value rule hold for these too.
            const QByteArray name = "REPLAYGAIN_" + which.toUpper();
            tags.add(name + "_GAIN", QByteArray::number(gain, 'f', 4));
            // A width of 0 means no peak is given, and more than 32 bits would not fit what be()
            // returns.
            if (bits > 0 && bits <= 32) {
                // Full scale is 2^(bits - 1): with 16 bits, 80 00 is 32768 / 32768 = 1.0.
                const double peak = be(frame, at + 4, peakBytes) / std::ldexp(1.0, bits - 1);
                tags.add(name + "_PEAK", QByteArray::number(peak, 'f', 6));
            }
            return;
        }
        at += 4 + peakBytes;
    }
}

// The ID3v2 tag at the file's start; returns where what it tags begins.
qint64 readId3v2(const TagSource &file, Collector &tags)
{
    const QByteArray head = readAt(file, 0, 10);
    if (head.size() < 10 || !head.startsWith("ID3") || head.at(3) < 2 || head.at(3) > 4)
        return 0;
    const int major = head.at(3);
    const quint8 flags = quint8(head.at(5));
    // The stored size leaves out the ten-byte header and, where flagged, the ten-byte footer: a
    // size of 257 ends at 267, or at 277 with a footer.
    const qint64 tagEnd = 10 + synchsafe(head, 6) + ((flags & 0x10) ? 10 : 0);
    TagSource source = file;
    qint64 pos = 10;
    qint64 end = tagEnd;
    QByteArray whole;
    // Version 2.4 marks this on each frame as well, and its frames are undone one by one below.
    if ((flags & 0x80) && major < 4) {
        // Unsynchronised as a whole: read out in one piece.
        whole = deunsynchronise(readAt(file, 10, qMin<qint64>(tagEnd - 10, MaxTagBytes)));
        // From here on positions count within the decoded bytes, not the file, hence pos and end
        // are set anew. The reader refers to whole, which must outlive it. The result stays
        // tagEnd, the position in the file.
        source = {whole.size(), [&whole](qint64 at, qint64 n) { return whole.mid(at, n); }};
        pos = 0;
        end = whole.size();
    }
    if (flags & 0x40) {
        const QByteArray ext = readAt(source, pos, 4);
        if (ext.size() < 4)
            return tagEnd;
        // The extended header's size is synchsafe and includes its own four bytes in 2.4; in 2.3
        // it is a plain number and leaves them out.
        pos += major == 4 ? synchsafe(ext, 0) : 4 + be(ext, 0, 4);
    }
    const int headerSize = major == 2 ? 6 : 10;
    while (pos + headerSize <= end) {
        const QByteArray frame = readAt(source, pos, headerSize);
        // Frame names have no zero byte, so one here means the padding has begun.
        if (frame.size() < headerSize || frame.at(0) == 0)
            break;
        // Size fields differ by version: three plain bytes in 2.2, four plain in 2.3, four
        // synchsafe in 2.4. Using the wrong one would lose the place of the frames that follow.
        const qint64 size = major == 2 ? be(frame, 3, 3) : major == 3 ? be(frame, 4, 4) : synchsafe(frame, 4);
        const QByteArray id = frame.left(major == 2 ? 3 : 4);
        const quint8 format = major == 2 ? 0 : quint8(frame.at(9));
        // Compressed or encrypted frames, whose flag bits sit elsewhere in 2.3 than in 2.4.
        const bool unreadable = major == 3 ? (format & 0xc0) : (format & 0x0c);
        const bool userText = id == "TXXX" || id == "TXX";
        if ((userText || id == "RVA2") && !unreadable && size < 65536) {
            QByteArray content = readAt(source, pos + headerSize, size);
            if (major == 4 && (format & 0x02))
                content = deunsynchronise(content);
            // Flags can put extra bytes before the content: a group byte, and in 2.4 a four-byte
            // data length, so up to 5 bytes are skipped.
            const int skip = (major == 4 && (format & 0x40) ? 1 : 0) + (major == 4 && (format & 0x01) ? 4 : 0)
                + (major == 3 && (format & 0x20) ? 1 : 0);
            if (userText)
                addUserText(tags, content.mid(skip));
            else
                addRelativeVolume(tags, content.mid(skip));
        }
        // Moves on by the stated size whether or not the content was read, so a large picture
        // costs only its header. Even a frame of size 0 moves pos on, so the loop ends.
        pos += headerSize + size;
    }
    return tagEnd;
}

// An APEv2 tag at the file's start, or at its end (before an ID3v1 tag if
// there is one).
void readApe(const TagSource &file, Collector &tags)
{
    constexpr quint32 IsHeader = 1u << 29;
    QByteArray mark = readAt(file, 0, 32);
    qint64 itemsAt = 32;
    if (mark.size() < 32 || !mark.startsWith("APETAGEX") || !(le32(mark, 20) & IsHeader)) {
        qint64 footerAt = file.size - 32;
        // An ID3v1 tag is the last 128 bytes and begins with "TAG"; the APE footer then lies just
        // before it.
        if (readAt(file, file.size - 128, 3) == "TAG")
            footerAt -= 128;
        mark = readAt(file, footerAt, 32);
        if (mark.size() < 32 || !mark.startsWith("APETAGEX"))
            return;
        // The size counts the items and the footer but no header: with a footer at 1000 and a size
        // of 232, the items begin at 1032 - 232 = 800.
        itemsAt = footerAt + 32 - qint64(le32(mark, 12));
    }
    const qint64 tagSize = le32(mark, 12); // its items and footer
    const quint32 count = le32(mark, 16);
    if (tagSize < 32 || tagSize - 32 > MaxTagBytes)
        return;
    const QByteArray items = readAt(file, itemsAt, tagSize - 32);
    qsizetype at = 0;
    for (quint32 i = 0; i < count && at + 8 < items.size(); ++i) {
        const quint32 size = le32(items, at);
        const quint32 flags = le32(items, at + 4);
        const qsizetype keyEnd = items.indexOf('\0', at + 8);
        // The value must fit in what is left after the key's zero; otherwise the positions of
        // later items mean nothing.
        if (keyEnd < 0 || size > quint32(items.size() - keyEnd - 1))
            return;
        if (((flags >> 1) & 3) == 0) // text
            tags.add(items.mid(at + 8, keyEnd - at - 8), items.mid(keyEnd + 1, size));
        // No zero follows a value, so the next item begins directly after it.
        at = keyEnd + 1 + size;
    }
}

void readFlac(const TagSource &file, qint64 pos, Collector &tags)
{
    if (readAt(file, pos, 4) != "fLaC")
        return;
    pos += 4;
    for (;;) {
        const QByteArray head = readAt(file, pos, 4);
        if (head.size() < 4)
            return;
        // A block header is one byte with the last-block flag and the type, then a three-byte
        // length.
        const qint64 length = be(head, 1, 3);
        // Type 4 is the Vorbis comment. It is looked for before the last-block flag, so a comment
        // in the final block is read too.
        if ((head.at(0) & 0x7f) == 4) {
            tags.addVorbisComment(readAt(file, pos + 4, qMin(length, MaxTagBytes)));
            return;
        }
        if (head.at(0) & 0x80)
            return;
        pos += 4 + length;
    }
}

// The first packets of the file's first Ogg stream, as far as wanted()
// still asks for more.
template<typename Wanted>
void readOggPackets(const TagSource &file, Wanted wanted)
{
    qint64 pos = 0;
    qint64 readSoFar = 0;
    QByteArray packet;
    quint32 serial = 0;
    bool first = true;
    while (readSoFar < MaxTagBytes) {
        const QByteArray head = readAt(file, pos, 27);
        if (head.size() < 27 || !head.startsWith("OggS"))
            return;
        const quint32 pageSerial = le32(head, 14);
        const int segments = quint8(head.at(26));
        const QByteArray table = readAt(file, pos + 27, segments);
        if (table.size() < segments)
            return;
        // A page does not store its body size; it is the sum of the segment table.
        qint64 bodySize = 0;
        for (char lace : table)
            bodySize += quint8(lace);
        const qint64 bodyAt = pos + 27 + segments;
        pos = bodyAt + bodySize;
        // Pages of other streams count as well, so a long run of them also ends at the limit.
        readSoFar += 27 + segments + bodySize;
        if (first)
            serial = pageSerial;
        first = false;
        // Streams may be interleaved; mixing in another one's segments would spoil the packet
        // being built.
        if (pageSerial != serial)
            continue;
        const QByteArray body = readAt(file, bodyAt, bodySize);
        qsizetype at = 0;
        for (char lace : table) {
            packet += body.mid(at, quint8(lace));
            at += quint8(lace);
            // A segment of 255 bytes means the packet goes on, even into the next page; a shorter
            // one ends it. 600 bytes are 255, 255, 90, and 510 bytes are 255, 255, 0. This is why
            // packet is cleared only here.
            if (quint8(lace) < 255) {
                if (!wanted(packet))
                    return;
                packet.clear();
            }
        }
    }
}

void readOgg(const TagSource &file, QStringList *problems, Collector *result)
{
    enum class Kind { Unknown, Vorbis, Opus, Flac } kind = Kind::Unknown;
    int index = 0;
    Collector opus(problems, true);
    readOggPackets(file, [&](const QByteArray &packet) {
        // The first packet names the codec; for an unknown one reading stops at once.
        if (index++ == 0) {
            kind = packet.startsWith("\x01vorbis") ? Kind::Vorbis
                : packet.startsWith("OpusHead")     ? Kind::Opus
                : packet.startsWith("\x7f" "FLAC")  ? Kind::Flac
                                                    : Kind::Unknown;
            return kind != Kind::Unknown;
        }
        // Each codec puts its own prefix before the comment block: seven bytes for Vorbis, eight
        // for Opus, and FLAC's four-byte block header.
        if (kind == Kind::Vorbis && packet.startsWith("\x03vorbis"))
            result->addVorbisComment(packet.mid(7));
        else if (kind == Kind::Opus && packet.startsWith("OpusTags"))
            opus.addVorbisComment(packet.mid(8));
        else if (kind == Kind::Flac && !packet.isEmpty() && (packet.at(0) & 0x7f) == 4)
            result->addVorbisComment(packet.mid(4));
        else
            return kind == Kind::Flac && index < 16; // Ogg FLAC's comment may follow other blocks
        return false;
    });
    // Replacing the result loses nothing: readGainTags() comes here only when no ID3v2 tag was
    // read before.
    if (kind == Kind::Opus)
        *result = opus;
}

std::optional<double> parseNumber(const QByteArray &text, QString *problem)
{
    QByteArray number = text.trimmed();
    // "-6.50 dB" and "-6.50" both give -6.5.
    if (number.toLower().endsWith("db"))
        number = number.chopped(2).trimmed();
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        *problem = QStringLiteral("not a number");
        return std::nullopt;
    }
    return value;
}

std::optional<double> inGainRange(std::optional<double> gain, QString *problem)
{
    // An empty gain passes through with the problem its parser has already set.
    if (gain && std::abs(*gain) > MaxGainDb) {
        *problem = QStringLiteral("beyond %1 dB").arg(MaxGainDb);
        return std::nullopt;
    }
    return gain;
}

} // namespace

std::optional<double> parseGain(const QByteArray &text, QString *problem)
{
    return inGainRange(parseNumber(text, problem), problem);
}

std::optional<double> parsePeak(const QByteArray &text, QString *problem)
{
    const std::optional<double> peak = parseNumber(text, problem);
    if (peak && *peak < 0) {
        *problem = QStringLiteral("below 0");
        return std::nullopt;
    }
    return peak;
}

std::optional<double> parseR128Gain(const QByteArray &text, QString *problem)
{
    bool ok = false;
    // Q7.8 counts in steps of 1/256 dB: -1280 is -5 dB against R128's level and 0 dB after the
    // shift. 32767 fits the format but comes to about 133 dB and is refused by range.
    const int q78 = text.trimmed().toInt(&ok);
    if (!ok || q78 < -32768 || q78 > 32767) {
        *problem = QStringLiteral("not a Q7.8 number");
        return std::nullopt;
    }
    return inGainRange(q78 / 256.0 + R128ToReplayGainDb, problem);
}

GainTags readGainTags(const TagSource &source, QStringList *problems)
{
    Collector tags(problems);
    // Must come first: a FLAC file can have an ID3v2 tag before it, and its "fLaC" mark is then
    // found at start, not at 0.
    const qint64 start = readId3v2(source, tags);
    const QByteArray magic = readAt(source, start, 4);
    if (magic == "fLaC") {
        readFlac(source, start, tags);
    } else if (magic == "OggS" && start == 0) {
        readOgg(source, problems, &tags);
    } else {
        // Given the whole source, not the part from start, because an APEv2 tag is mostly found by
        // counting back from the file's end.
        readApe(source, tags);
    }
    return tags.tags();
}

GainTags readGainTags(int fd, QStringList *problems)
{
    struct stat st{};
    // A pipe or device has no fixed size, and the readers need one to cut their reads and find
    // tags at the end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const TagSource source{qint64(st.st_size), [fd](qint64 offset, qint64 length) {
                               QByteArray bytes(length, Qt::Uninitialized);
                               // pread() leaves the descriptor's own position alone, so whoever
                               // else reads from it is not disturbed.
                               const ssize_t n = ::pread(fd, bytes.data(), size_t(length), off_t(offset));
                               // A failed read becomes empty bytes and a short one is cut to what
                               // came, which the readers take as the end of the file.
                               bytes.resize(n > 0 ? n : 0);
                               return bytes;
                           }};
    return readGainTags(source, problems);
}
