// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/tagreader.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the tags, length, picture and gains of one open file through TagLib and returns them as
// plain values. read() wraps the descriptor in a DescriptorStream, which enforces the limits while
// TagLib detects and parses the format; tagsOf() then sorts the file's tag objects by kind into a
// FileTags. The addGains() and addPictures() overloads feed those into a GainCollector and a
// PictureChoice, which favour what comes first, so the order of the calls in read() decides which
// tag wins. The tag pointers are borrowed from TagLib's file or from a LeadingApeTag, and these in
// turn use the stream, so the stream must outlive them.
constexpr double MaxGainDb = 51.0;
// Opus's R128 gains are to -23 LUFS, ReplayGain 2.0's to -18 LUFS.
constexpr double R128ToReplayGainDb = 5.0;

// The open file as TagLib reads it, through pread at a position of its own,
// read-only, and no further than the limits allow.
class DescriptorStream : public TagLib::IOStream
{
public:
    // The descriptor is borrowed: it is not closed here and must stay open as long as the stream
    // is used. The size is fixed now, so bytes appended later are not read.
    DescriptorStream(int fd, qint64 size, const TagReadLimits &limits)
        : m_fd(fd), m_size(size), m_limits(limits)
    {
    }

    // No name: TagLib tells the format by the content.
    TagLib::FileName name() const override { return ""; }

    // Gives the bytes at the stream's own position and moves it on by what was got. An empty block
    // means the end of the file to TagLib, which is also how a limit makes it stop.
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        // seek() allows a position past the end; returning here keeps m_size - m_pos positive for
        // the lines below.
        if (m_pos >= m_size || length == 0)
            return {};
        // TagLib may ask for a length gone negative: at most what is left.
        const qint64 wanted = length < quint64(m_size - m_pos) ? qint64(length) : m_size - m_pos;
        // A read over a limit is refused whole, not trimmed, and the position stays. With 32 MB
        // allowed for a block, a 40 MB tag gives nothing at all. The same bound keeps the casts to
        // unsigned int below from losing bits.
        if (wanted > m_limits.blockBytes || m_total + wanted > m_limits.totalBytes || m_reads >= m_limits.reads) {
            m_cutShort = true;
            return {};
        }
        // Counted once for each block, however many pread calls it takes.
        ++m_reads;
        TagLib::ByteVector block(static_cast<unsigned int>(wanted), '\0');
        qint64 got = 0;
        // pread may give less than asked for, so it is called until the block is full.
        while (got < wanted) {
            const ssize_t n = ::pread(m_fd, block.data() + got, size_t(wanted - got), off_t(m_pos + got));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means that the file became shorter since its size was taken. That and an error
            // both end the block early, and it is then cut to the bytes really read.
            if (n <= 0)
                break;
            got += n;
        }
        block.resize(static_cast<unsigned int>(got));
        if (m_id3Body >= 0 && m_pos == m_id3Body)
            boundId3Frames(block);
        // Forgotten after one read, so that only the block right after a header is walked as
        // frames. This comes before the test for a new header, which may set it again.
        m_id3Body = -1;
        // TagLib reads an ID3v2 tag's header, then the rest of the tag in one.
        if (got == 10 && block.startsWith("ID3") && quint8(block[3]) >= 2 && quint8(block[3]) <= 4) {
            // A header at position 0 puts the body at 10; the next read is taken as the body only
            // if it starts there.
            m_id3Body = m_pos + got;
            m_id3Version = quint8(block[3]);
            // This flag bit announces an extended header before the frames. boundId3Frames() heeds
            // it for versions 3 and 4 only.
            m_id3Extended = (quint8(block[5]) & 0x40) != 0;
        }
        m_pos += got;
        m_total += got;
        return block;
    }

    // The stream is read-only, so whatever would change the file does nothing.
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }

    // A target before the start is ignored and the position kept: 128 bytes back from the end of a
    // 100-byte file would be -28. A target past the end is taken, and reads there give nothing.
    void seek(long offset, Position from) override
    {
        const qint64 base = from == Beginning ? 0 : from == Current ? m_pos : m_size;
        if (base + offset >= 0)
            m_pos = base + offset;
    }

    long tell() const override { return long(m_pos); }
    long length() override { return long(m_size); }

    bool cutShort() const { return m_cutShort; }

private:
    // Four bytes of seven bits each, the highest first: 00 00 02 01 is 2 * 128 + 1 = 257. p must
    // have four bytes.
    static quint32 synchsafe(const char *p)
    {
        return quint32(quint8(p[0]) & 0x7f) << 21 | quint32(quint8(p[1]) & 0x7f) << 14
            | quint32(quint8(p[2]) & 0x7f) << 7 | quint32(quint8(p[3]) & 0x7f);
    }
    // Plain bytes, the highest first, at most four of them: 00 01 00 is 256.
    static quint32 bigEndian(const char *p, int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(p[i]);
        return value;
    }

    // Walks the frames of a tag's body, TagLib's next read, by their headers
    // alone; what comes after the last one allowed is made padding (zeros),
    // where TagLib stops.
    void boundId3Frames(TagLib::ByteVector &body) const
    {
        const qint64 size = body.size();
        const char *data = body.data();
        // Version 2 has a three-letter name and a three-byte size; later ones have four of each
        // and two bytes of flags.
        const int header = m_id3Version == 2 ? 6 : 10;
        qint64 pos = 0;
        // Version 4 counts the size field in the extended header's size, version 3 does not, hence
        // the 4 added there.
        if (m_id3Extended && m_id3Version > 2 && size >= 4)
            pos = m_id3Version == 4 ? synchsafe(data) : 4 + bigEndian(data, 4);
        // A zero where a name should start is padding and ends the walk. Each step moves on by at
        // least a header, so the loop ends even when the sizes are all zero.
        for (qint64 frames = 0; pos + header <= size && data[pos] != 0; ++frames) {
            // Frames are counted from 0, so with a limit of 4096 frames 0 to 4095 stay and
            // everything from the next header on is zeroed. The body keeps its length, which
            // TagLib expects to match the tag's header.
            if (frames == m_limits.id3Frames) {
                std::fill(body.data() + pos, body.data() + size, '\0');
                return;
            }
            // The size field lies inside the header, which the loop's condition has found to be
            // within the body. Only its coding differs by version.
            const qint64 length = m_id3Version == 2 ? bigEndian(data + pos + 3, 3)
                : m_id3Version == 4                 ? synchsafe(data + pos + 4)
                                                    : bigEndian(data + pos + 4, 4);
            pos += header + length;
        }
    }

    const int m_fd;
    const qint64 m_size;
    const TagReadLimits m_limits;
    qint64 m_pos = 0;
    // Bytes handed out, not bytes of the file: a part read twice counts twice.
    qint64 m_total = 0;
    qint64 m_reads = 0;
    // Never cleared once set, so one question after the reading is enough.
    bool m_cutShort = false;
    // -1 when the last block was not an ID3v2 header.
    qint64 m_id3Body = -1; // where the tag whose header was just read goes on
    int m_id3Version = 0;
    bool m_id3Extended = false;
};

// The true asks TagLib for UTF-8; Latin-1 would lose other characters.
QByteArray utf8(const TagLib::String &text)
{
    const std::string bytes = text.to8Bit(true);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString qString(const TagLib::String &text)
{
    return QString::fromUtf8(utf8(text));
}

// Copies the bytes, so the result stays valid when TagLib's file is gone.
QByteArray bytesOf(const TagLib::ByteVector &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Takes each gain tag's first value; later ones of the same name, in the
// same tag or in another, are ignored.
class GainCollector
{
public:
    GainCollector(QStringList *problems, bool opus) : m_problems(problems), m_opus(opus) {}

    // Names are compared in upper case, as formats and taggers differ in it. Names that are not
    // gains are passed over, so callers can hand in every tag they find.
    void add(const QByteArray &name, const QByteArray &value)
    {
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

    GainTags tags() const { return m_tags; }

private:
    using Parser = std::optional<double> (*)(const QByteArray &, QString *);
    // A value that cannot be parsed leaves the slot empty, so a later tag of that name can still
    // fill it: "abc" in ID3v2 and "-6.20 dB" in APE give one problem and a gain of -6.2.
    void take(std::optional<double> &slot, const QByteArray &key, const QByteArray &value, Parser parse)
    {
        if (slot)
            return;
        QString problem;
        slot = parse(value, &problem);
        // Only the first 40 bytes are quoted, to keep a huge value out of the log. The three texts
        // go in with one arg() call, so a "%1" inside the value is not replaced.
        if (!slot)
            m_problems->append(QStringLiteral("%1 \"%2\": %3")
                                   .arg(QString::fromLatin1(key), QString::fromUtf8(value.left(40)), problem));
    }

    QStringList *m_problems;
    const bool m_opus;
    GainTags m_tags;
};

// Like the other overloads, takes null for a tag the file does not have.
void addGains(GainCollector &gains, const TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return;
    for (const TagLib::ID3v2::Frame *frame : tag->frameList("TXXX")) {
        const auto *text = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame *>(frame);
        // The description, then the value.
        if (text && text->fieldList().size() >= 2)
            gains.add(utf8(text->description()), utf8(text->fieldList()[1]));
    }
    // After the TXXX frames, so a gain given in both forms comes from TXXX.
    for (const TagLib::ID3v2::Frame *frame : tag->frameList("RVA2")) {
        const auto *volume = dynamic_cast<const TagLib::ID3v2::RelativeVolumeFrame *>(frame);
        if (!volume || !volume->channels().contains(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume))
            continue;
        const QByteArray which = utf8(volume->identification()).toUpper();
        if (which != "TRACK" && which != "ALBUM")
            continue;
        const QByteArray name = "REPLAYGAIN_" + which;
        using Channel = TagLib::ID3v2::RelativeVolumeFrame;
        // Passed on as text, so that the value meets the same parser and range check as any other:
        // -6.2 dB becomes "-6.2000".
        gains.add(name + "_GAIN", QByteArray::number(volume->volumeAdjustment(Channel::MasterVolume), 'f', 4));
        const Channel::PeakVolume peak = volume->peakVolume(Channel::MasterVolume);
        const int bits = peak.bitsRepresentingPeak;
        // The peak's bytes must be just as many as its bits need, 12 bits taking two bytes;
        // otherwise the peak is left out and the gain stays.
        if (bits > 0 && bits <= 32 && peak.peakVolume.size() == unsigned((bits + 7) / 8)) {
            quint64 value = 0;
            for (char byte : peak.peakVolume)
                value = value << 8 | quint8(byte);
            // Full scale is the highest bit alone: with 16 bits, 80 00 is 32768 / 2^15 = 1.0.
            gains.add(name + "_PEAK", QByteArray::number(double(value) / std::ldexp(1.0, bits - 1), 'f', 6));
        }
    }
}

// Binary items and links hold no text to parse. Of an item with several values the first counts.
void addGains(GainCollector &gains, const TagLib::APE::Tag *tag)
{
    if (!tag)
        return;
    for (const auto &[key, item] : tag->itemListMap())
        if (item.type() == TagLib::APE::Item::Text && !item.values().isEmpty())
            gains.add(utf8(key), utf8(item.values().front()));
}

void addGains(GainCollector &gains, const TagLib::Ogg::XiphComment *tag)
{
    if (!tag)
        return;
    for (const auto &[key, values] : tag->fieldListMap())
        if (!values.isEmpty())
            gains.add(utf8(key), utf8(values.front()));
}

// Attributes of number or byte types are skipped; gains are expected as text.
void addGains(GainCollector &gains, const TagLib::ASF::Tag *tag)
{
    if (!tag)
        return;
    for (const auto &[key, attributes] : tag->attributeListMap())
        if (!attributes.isEmpty() && attributes.front().type() == TagLib::ASF::Attribute::UnicodeType)
            gains.add(utf8(key), utf8(attributes.front().toString()));
}

void addGains(GainCollector &gains, const TagLib::MP4::Tag *tag)
{
    if (!tag)
        return;
    static const QByteArray ITunes = "----:COM.APPLE.ITUNES:";
    for (const auto &[key, item] : tag->itemMap()) {
        const QByteArray name = utf8(key);
        // The prefix is matched in any case but cut from the name as it stands, which works
        // because upper-casing keeps the length. What is left, such as "replaygain_track_gain", is
        // a name add() knows.
        if (name.toUpper().startsWith(ITunes) && !item.toStringList().isEmpty())
            gains.add(name.mid(ITunes.size()), utf8(item.toStringList().front()));
    }
}

// The picture to show: the front cover, else the first one.
struct PictureChoice
{
    QByteArray bytes;
    QString mimeType;
    bool front = false;
    // The default of 0 would refuse every picture, so read() must set it.
    qint64 maxBytes = 0;

    // Once a picture is held, only a front cover can replace it, and only if the held one is not a
    // front cover itself: back then front gives the front, front then front keeps the first. One
    // over maxBytes is passed over as if absent, so a smaller back cover can still be chosen.
    void offer(const TagLib::ByteVector &data, const TagLib::String &mime, bool isFront)
    {
        if (data.isEmpty() || qint64(data.size()) > maxBytes || (!bytes.isEmpty() && (front || !isFront)))
            return;
        bytes = bytesOf(data);
        mimeType = qString(mime);
        front = isFront;
    }
};

void addPictures(PictureChoice &choice, const TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return;
    for (const TagLib::ID3v2::Frame *frame : tag->frameList("APIC"))
        if (const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame))
            choice.offer(picture->picture(), picture->mimeType(),
                         picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover);
}

// Serves both a FLAC file's own picture blocks and those inside a Xiph comment.
void addPictures(PictureChoice &choice, const TagLib::List<TagLib::FLAC::Picture *> &pictures)
{
    for (const TagLib::FLAC::Picture *picture : pictures)
        choice.offer(picture->data(), picture->mimeType(), picture->type() == TagLib::FLAC::Picture::FrontCover);
}

void addPictures(PictureChoice &choice, const TagLib::ASF::Tag *tag)
{
    if (!tag || !tag->attributeListMap().contains("WM/Picture"))
        return;
    for (const TagLib::ASF::Attribute &attribute : tag->attributeListMap()["WM/Picture"]) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        // An attribute of this name need not hold a picture that can be parsed.
        if (picture.isValid())
            choice.offer(picture.picture(), picture.mimeType(), picture.type() == TagLib::ASF::Picture::FrontCover);
    }
}

void addPictures(PictureChoice &choice, const TagLib::MP4::Tag *tag)
{
    if (!tag || !tag->contains("covr"))
        return;
    // MP4 covers carry no kind, so each is offered as a front cover, and the first that fits
    // stays.
    for (const TagLib::MP4::CoverArt &art : tag->item("covr").toCoverArtList()) {
        const char *mime = art.format() == TagLib::MP4::CoverArt::PNG ? "image/png"
            : art.format() == TagLib::MP4::CoverArt::JPEG              ? "image/jpeg"
            : art.format() == TagLib::MP4::CoverArt::GIF               ? "image/gif"
            : art.format() == TagLib::MP4::CoverArt::BMP               ? "image/bmp"
                                                                       : "";
        // A format not listed above gets an empty MIME type; the picture is kept all the same.
        choice.offer(art.data(), mime, true);
    }
}

void addPictures(PictureChoice &choice, const TagLib::APE::Tag *tag)
{
    if (!tag || !tag->itemListMap().contains("COVER ART (FRONT)"))
        return;
    // Its file's name, a zero, then the picture.
    const TagLib::ByteVector item = tag->itemListMap()["COVER ART (FRONT)"].binaryData();
    // For "cover.jpg" the zero is at 9 and the picture starts at 10. Without a zero nothing is
    // offered. The item names no MIME type, so that stays empty.
    const int nul = item.find('\0');
    if (nul >= 0)
        choice.offer(item.mid(unsigned(nul) + 1), "", true);
}

// The stream as a file of no known format, to read a tag TagLib's own
// formats do not look for.
class PlainFile : public TagLib::File
{
public:
    // TagLib does not take ownership of the stream. Its position is shared with the other file
    // reading from it, so seek before each read.
    explicit PlainFile(TagLib::IOStream *stream) : TagLib::File(stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// An APEv2 tag at the very start, as GStreamer's apev2mux writes it: a header,
// the items and a footer. TagLib's MP3 looks for one at the end only.
struct LeadingApeTag
{
    // Declared before the tag so that it is destroyed after it.
    std::unique_ptr<PlainFile> file; // the tag keeps a pointer to it
    std::unique_ptr<TagLib::APE::Tag> tag;
};

// Checks the signature at both ends before TagLib parses the items. When either is missing the
// result has a file but a null tag, which callers take as no tag.
LeadingApeTag leadingApeTag(TagLib::IOStream *stream)
{
    LeadingApeTag ape{std::make_unique<PlainFile>(stream), nullptr};
    // TagLib's format detection has left the shared position anywhere.
    ape.file->seek(0);
    const TagLib::ByteVector head = ape.file->readBlock(TagLib::APE::Footer::size());
    if (!head.startsWith("APETAGEX"))
        return ape;
    const TagLib::APE::Footer header(head);
    // The size includes the footer, so a smaller one cannot be right.
    if (!header.isHeader() || header.tagSize() < TagLib::APE::Footer::size())
        return ape;
    // The footer stands where the header says the tag ends.
    const long footerAt = long(header.tagSize());
    // The tag's size counts the items and the footer but not the header. Header and footer are
    // both 32 bytes, so the size is also the footer's position: 100 bytes of items give a size of
    // 132, and 32 + 100 = 132.
    ape.file->seek(footerAt);
    if (ape.file->readBlock(8).startsWith("APETAGEX"))
        ape.tag = std::make_unique<TagLib::APE::Tag>(ape.file.get(), footerAt);
    return ape;
}

// Each kind of file's tags, in the order their gains are taken.
struct FileTags
{
    // All pointers here are borrowed from the TagLib file, except that read() may set ape from a
    // LeadingApeTag. Null means that the file has no such tag.
    const TagLib::ID3v2::Tag *id3v2 = nullptr;
    const TagLib::APE::Tag *ape = nullptr;
    // Not const, as TagLib's pictureList() cannot be called on a const comment; the same goes for
    // flac.
    TagLib::Ogg::XiphComment *xiph = nullptr;
    const TagLib::ASF::Tag *asf = nullptr;
    const TagLib::MP4::Tag *mp4 = nullptr;
    TagLib::FLAC::File *flac = nullptr;
    bool opus = false;
};

// Finds the kind of file by its class; one not listed gives only nulls. The has...() questions
// come first because TagLib may hold an empty tag for one that is not in the file.
FileTags tagsOf(TagLib::File *file)
{
    FileTags tags;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        tags.id3v2 = mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
        tags.ape = mpeg->hasAPETag() ? mpeg->APETag() : nullptr;
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        tags.id3v2 = flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr;
        tags.xiph = flac->hasXiphComment() ? flac->xiphComment() : nullptr;
        tags.flac = flac;
    } else if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file)) {
        tags.xiph = opus->tag();
        tags.opus = true;
    } else if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file)) {
        tags.xiph = vorbis->tag();
    } else if (auto *oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File *>(file)) {
        tags.xiph = oggFlac->tag();
    } else if (auto *speex = dynamic_cast<TagLib::Ogg::Speex::File *>(file)) {
        tags.xiph = speex->tag();
    } else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        tags.id3v2 = wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    } else if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file)) {
        tags.id3v2 = aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        tags.asf = asf->tag();
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        tags.mp4 = mp4->hasMP4Tag() ? mp4->tag() : nullptr;
    } else if (auto *ape = dynamic_cast<TagLib::APE::File *>(file)) {
        tags.ape = ape->hasAPETag() ? ape->APETag() : nullptr;
    } else if (auto *wavPack = dynamic_cast<TagLib::WavPack::File *>(file)) {
        tags.ape = wavPack->hasAPETag() ? wavPack->APETag() : nullptr;
    } else if (auto *mpc = dynamic_cast<TagLib::MPC::File *>(file)) {
        tags.ape = mpc->hasAPETag() ? mpc->APETag() : nullptr;
    } else if (auto *trueAudio = dynamic_cast<TagLib::TrueAudio::File *>(file)) {
        tags.id3v2 = trueAudio->hasID3v2Tag() ? trueAudio->ID3v2Tag() : nullptr;
    }
    return tags;
}

// Takes a number with or without a trailing "dB" in any case: " -6.20 dB " becomes "-6.20", then
// -6.2.
std::optional<double> parseNumber(const QByteArray &text, QString *problem)
{
    QByteArray number = text.trimmed();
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

// Lets an empty gain through, so the problem told by the earlier step stays. Exactly 51 dB is
// still allowed.
std::optional<double> inGainRange(std::optional<double> gain, QString *problem)
{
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
    // There is no upper bound: a peak above 1.0 is a real result for lossy files.
    if (peak && *peak < 0) {
        *problem = QStringLiteral("below 0");
        return std::nullopt;
    }
    return peak;
}

std::optional<double> parseR128Gain(const QByteArray &text, QString *problem)
{
    bool ok = false;
    // Whole numbers only, in steps of 1/256 dB.
    const int q78 = text.trimmed().toInt(&ok);
    if (!ok || q78 < -32768 || q78 > 32767) {
        *problem = QStringLiteral("not a Q7.8 number");
        return std::nullopt;
    }
    // -2560 is -10 dB, and -5 dB after the shift. The range is checked after the shift, so 11776
    // (46 + 5 = 51) just passes.
    return inGainRange(q78 / 256.0 + R128ToReplayGainDb, problem);
}

TagReader::TagReader(int parts, const TagReadLimits &limits) : m_parts(parts), m_limits(limits) {}

SongTags TagReader::read(int fd) const
{
    SongTags song;
    struct stat st{};
    // Asked of the descriptor itself, so it describes the very file that is read. Folders, pipes
    // and devices end here with one problem.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        song.problems << QStringLiteral("not a plain file");
        return song;
    }
    // Declared before ref and leadingApe, so it is destroyed after them.
    DescriptorStream stream(fd, qint64(st.st_size), m_limits);
    const bool length = m_parts & Length;
    // The audio properties are read only when the length is wanted.
    TagLib::FileRef ref(&stream, length, TagLib::AudioProperties::Average);
    TagLib::File *file = ref.file();
    // A file TagLib could not parse counts as none, but a leading APE tag is still looked for
    // below.
    if (file && !file->isValid())
        file = nullptr;
    FileTags tags = file ? tagsOf(file) : FileTags{};
    LeadingApeTag leadingApe;
    // An APE tag TagLib found itself is kept; the start is tried only for an MP3 without one or
    // for a file of no known format.
    if (!file || (!tags.ape && dynamic_cast<TagLib::MPEG::File *>(file))) {
        leadingApe = leadingApeTag(&stream);
        tags.ape = leadingApe.tag.get();
    }
    // Asked after leadingApeTag(), whose reads can be refused as well. It is only noted; what
    // could be read is still used.
    if (stream.cutShort())
        song.problems << QStringLiteral("tags larger than %1 MB left out").arg(m_limits.blockBytes >> 20);

    if (file && (m_parts & Text)) {
        // Text comes from TagLib's file alone: a leading APE tag gives only gains and a picture.
        if (const TagLib::Tag *tag = file->tag()) {
            song.title = qString(tag->title());
            song.artist = qString(tag->artist());
            song.album = qString(tag->album());
            // TagLib's number is unsigned; the cap keeps it within int.
            song.trackNumber = int(qMin(tag->track(), 99999u));
        }
        // TagLib's common tag has no album artist or disc, so these come by their names in the
        // property map. A disc that is not a number becomes 0, which means none.
        const TagLib::PropertyMap properties = file->properties();
        if (properties.contains("ALBUMARTIST") && !properties["ALBUMARTIST"].isEmpty())
            song.albumArtist = qString(properties["ALBUMARTIST"].front());
        // "2" or "2/3": the disc of how many.
        if (properties.contains("DISCNUMBER") && !properties["DISCNUMBER"].isEmpty())
            song.discNumber = qBound(0, qString(properties["DISCNUMBER"].front()).section(QLatin1Char('/'), 0, 0).trimmed().toInt(), 99999);
    }
    if (file && length) {
        const TagLib::AudioProperties *audio = file->audioProperties();
        // A length of 0 is taken as unknown and leaves the -1.
        if (audio && audio->lengthInMilliseconds() > 0)
            song.lengthMs = audio->lengthInMilliseconds();
    }
    // The first valid value wins, so in an MP3 ID3v2 goes before APE, and in a FLAC file ID3v2
    // goes before the Xiph comment.
    if (m_parts & Gains) {
        GainCollector gains(&song.problems, tags.opus);
        addGains(gains, tags.id3v2);
        addGains(gains, tags.ape);
        addGains(gains, tags.xiph);
        addGains(gains, tags.asf);
        addGains(gains, tags.mp4);
        song.gains = gains.tags();
    }
    // Here the order settles only ties: a front cover in a later tag still replaces another kind
    // of picture from an earlier one.
    if (m_parts & Picture) {
        PictureChoice picture{{}, {}, false, m_limits.pictureBytes};
        addPictures(picture, tags.id3v2);
        if (tags.flac)
            addPictures(picture, tags.flac->pictureList());
        if (tags.xiph)
            addPictures(picture, tags.xiph->pictureList());
        addPictures(picture, tags.asf);
        addPictures(picture, tags.mp4);
        addPictures(picture, tags.ape);
        song.picture = picture.bytes;
        song.pictureMimeType = picture.mimeType;
    }
    return song;
}
