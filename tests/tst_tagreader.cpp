// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/songfile.h"
#include "playback/tagreader.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>
#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <unistd.h>

// The tags of songs made by real encoders and tagged with TagLib, as the
// reader gives them back.
class TestTagReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsGains_data();
    void readsGains();
    void id3TagsAsWritten_data();
    void id3TagsAsWritten();
    void readsSongDetails_data();
    void readsSongDetails();
    void readsTheOpenFileNotItsName();
    void boundsWhatItReads();
    void parsesValues_data();
    void parsesValues();

private:
    // A copy of the format's untagged tone, named for the row.
    QString copyOf(const QString &format, const QString &row);
    // Holds the untagged tones, made once, and the copies the tests tag, until the whole run is
    // over.
    QTemporaryDir m_dir;
};

namespace {

using Entries = QList<QPair<QByteArray, QByteArray>>;

// audiotestsrc's 1024 samples a buffer: 20 of them at 44.1 kHz.
constexpr int ToneMs = 20 * 1024 * 1000 / 44100;

// The format is the file's extension as well as the name the test rows use; the encoder is the
// piece of pipeline put between the raw tone and the file. opusenc does not take 44.1 kHz, hence
// the audioresample before it.
const struct
{
    const char *format;
    const char *encoder;
} Encoders[] = {
    {"mp3", "lamemp3enc ! xingmux"}, // as LAME itself writes it: a Xing header with the frame count
    {"wma", "avenc_wmav2 ! asfmux"},
    {"wav", "wavenc"},
    {"aiff", "aiffmux"},
    {"flac", "flacenc"},
    {"ogg", "vorbisenc ! oggmux"},
    {"opus", "audioresample ! opusenc ! oggmux"},
    {"m4a", "voaacenc ! mp4mux"},
};

// The encoding has to be named: TagLib takes a std::string for Latin-1 by default, and the accent
// in "Tón" would come out as two characters.
TagLib::String text(const QByteArray &bytes)
{
    return TagLib::String(bytes.toStdString(), TagLib::String::UTF8);
}

// Each entry gets a frame of its own, with the key as its description. The tag owns the frames
// from then on, so nothing is deleted here.
void addTxxx(TagLib::ID3v2::Tag *tag, const Entries &entries)
{
    for (const auto &[key, value] : entries)
        tag->addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(text(key), TagLib::StringList(text(value))));
}

// "TRACK" or "ALBUM" with its gain, and its peak in 16 bits when given.
void addRva2(TagLib::ID3v2::Tag *tag, const Entries &entries)
{
    for (const auto &[which, value] : entries) {
        // "-6 0.25" is a gain of -6 dB and a peak of 0.25; "1.5" alone leaves the frame without a
        // peak.
        const QList<QByteArray> parts = value.split(' ');
        auto *frame = new TagLib::ID3v2::RelativeVolumeFrame();
        frame->setIdentification(text(which.toLower()));
        frame->setVolumeAdjustment(parts[0].toFloat());
        if (parts.size() > 1) {
            // Full scale is 32768, so 0.25 is stored as 8192. A peak of 1 would not fit a signed
            // short; going through quint16 keeps its bits for the cast below.
            const quint16 peak = quint16(std::lround(parts[1].toDouble() * 32768));
            TagLib::ID3v2::RelativeVolumeFrame::PeakVolume volume;
            volume.bitsRepresentingPeak = 16;
            volume.peakVolume = TagLib::ByteVector::fromShort(short(peak));
            frame->setPeakVolume(volume);
        }
        tag->addFrame(frame);
    }
}

void addComments(TagLib::Ogg::XiphComment *tag, const Entries &entries)
{
    for (const auto &[key, value] : entries)
        tag->addField(text(key), text(value), false);
}

// Writes entries as the scheme says into path; false when TagLib cannot.
bool writeTags(const QString &path, const QString &scheme, const Entries &entries)
{
    const QByteArray name = QFile::encodeName(path);
    // The scheme is apart from the file's format because an MP3 can carry its gains in several
    // ways: here as ID3v2 text or volume frames, below as APEv2.
    if (scheme == QLatin1String("txxx") || scheme == QLatin1String("rva2")) {
        TagLib::MPEG::File file(name.constData());
        // The argument true makes the tag when the file has none, which is so for the fresh tones.
        scheme == QLatin1String("txxx") ? addTxxx(file.ID3v2Tag(true), entries) : addRva2(file.ID3v2Tag(true), entries);
        return file.save(TagLib::MPEG::File::ID3v2);
    }
    if (scheme == QLatin1String("ape")) {
        TagLib::MPEG::File file(name.constData());
        for (const auto &[key, value] : entries)
            file.APETag(true)->addValue(text(key), text(value));
        // Only the APE tag is written, so a gain read back can have come from nowhere else.
        return file.save(TagLib::MPEG::File::APE);
    }
    if (scheme == QLatin1String("asf")) {
        TagLib::ASF::File file(name.constData());
        for (const auto &[key, value] : entries)
            file.tag()->setAttribute(text(key), TagLib::ASF::Attribute(text(value)));
        return file.save();
    }
    if (scheme == QLatin1String("wav") || scheme == QLatin1String("wav-id3")) {
        TagLib::RIFF::WAV::File file(name.constData());
        addTxxx(file.ID3v2Tag(), entries);
        if (!file.save())
            return false;
        if (scheme == QLatin1String("wav"))
            return true;
        // Some taggers name the chunk in lower case.
        QByteArray bytes = readBytes(path);
        // The blank after ID3 picks the chunk's name and not the tag inside it, which goes on with
        // its version byte.
        const qsizetype chunk = bytes.indexOf("ID3 ");
        // The new name is as long as the old one, so no chunk size or offset changes. A position
        // of -1 means there was no such chunk.
        return chunk > 0 && writeBytes(path, bytes.replace(chunk, 4, "id3 "));
    }
    if (scheme == QLatin1String("aiff")) {
        TagLib::RIFF::AIFF::File file(name.constData());
        addTxxx(file.tag(), entries);
        return file.save();
    }
    if (scheme == QLatin1String("flac")) {
        TagLib::FLAC::File file(name.constData());
        addComments(file.xiphComment(true), entries);
        return file.save();
    }
    if (scheme == QLatin1String("vorbis")) {
        TagLib::Ogg::Vorbis::File file(name.constData());
        addComments(file.tag(), entries);
        return file.save();
    }
    if (scheme == QLatin1String("opus")) {
        TagLib::Ogg::Opus::File file(name.constData());
        addComments(file.tag(), entries);
        return file.save();
    }
    if (scheme == QLatin1String("mp4")) {
        TagLib::MP4::File file(name.constData());
        // The prefix makes each item a freeform atom with the key as its name.
        for (const auto &[key, value] : entries)
            file.tag()->setItem("----:com.apple.iTunes:" + text(key), TagLib::StringList(text(value)));
        return file.save();
    }
    // An unknown scheme fails, so a mistyped row cannot pass as an untagged file.
    return false;
}

// Opens the file as a song and reads everything the reader knows of. A file that does not open
// gives empty tags and a warning, and the caller's comparisons then fail.
SongTags readTags(const QString &path, const TagReadLimits &limits = {})
{
    QString reason;
    const SongFile song = SongFile::open(QFile::encodeName(path), &reason);
    if (!song.isOpen()) {
        qWarning() << path << reason;
        return {};
    }
    // The reader works on the descriptor, so song has to stay open until read returns.
    return TagReader(TagReader::Everything, limits).read(song.fd());
}

// The size form of ID3v2: seven bits to a byte with the top bit clear, most significant byte
// first. 300 is 2 * 128 + 44 and becomes 00 00 02 2C.
QByteArray synchsafe(quint32 n)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        b[i] = char(n & 0x7f);
    return b;
}

// Keeps the low eight bits of each value, which be32 relies on: it passes shifted numbers without
// masking them.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The same 300 as a plain big-endian number is 00 00 01 2C.
QByteArray be32(quint32 n)
{
    return bytes({int(n >> 24), int(n >> 16), int(n >> 8), int(n)});
}

// An ID3v2 tag of the given version holding frames, then MP3 frames of silence.
QByteArray id3(int version, const QByteArray &frames, const QByteArray &mp3)
{
    // After the version come a revision and a flags byte, both 0. The size counts the frames only,
    // not the ten bytes of this header.
    return "ID3" + bytes({version, 0, 0}) + synchsafe(quint32(frames.size())) + frames + mp3;
}

// ID3v2.4 writes a frame's size synchsafe and 2.3 as a plain number; the two look the same below
// 128 bytes. The content must begin with its text encoding byte, and format is the second of the
// two flag bytes.
QByteArray txxx(int version, const QByteArray &content, quint8 format = 0)
{
    const quint32 n = quint32(content.size());
    return "TXXX" + (version == 4 ? synchsafe(n) : be32(n)) + bytes({0, format}) + content;
}

// For ASCII only: a little-endian byte-order mark, then each character followed by a zero, so "A"
// gives FF FE 41 00. No terminator is added; callers put two zero bytes between description and
// value.
QByteArray utf16(const char *text)
{
    QByteArray out("\xff\xfe", 2);
    for (const char *c = text; *c; ++c)
        out += bytes({*c, 0});
    return out;
}

// A small JPEG-like picture: TagLib keeps the bytes as they are.
const QByteArray Cover = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(300, 'c') + QByteArray("\xff\xd9", 2);

// Writes the text details through TagLib's common interface, then the cover through the class of
// the format, as each stores pictures in its own way. A failed check returns only from here, so
// the caller has to ask whether the test has failed.
void writeDetails(const QString &path, const QString &format)
{
    const QByteArray name = QFile::encodeName(path);
    {
        // The block closes the file before it is opened again below; two objects on one path would
        // each work from their own view of it.
        TagLib::FileRef ref(name.constData());
        QVERIFY(!ref.isNull());
        // setProperties takes the whole set, so the details are put into those already there.
        TagLib::PropertyMap properties = ref.file()->properties();
        properties.replace("TITLE", text("Tón"));
        properties.replace("ARTIST", text("Artist"));
        properties.replace("ALBUM", text("Album"));
        properties.replace("ALBUMARTIST", text("Various"));
        properties.replace("TRACKNUMBER", text("7"));
        ref.file()->setProperties(properties);
        QVERIFY(ref.save());
    }
    if (format == QLatin1String("mp3") || format == QLatin1String("wav")) {
        auto addPicture = [](TagLib::ID3v2::Tag *tag) {
            // The back cover goes in first, so a reader that simply takes the first picture would
            // return the wrong one.
            auto *back = new TagLib::ID3v2::AttachedPictureFrame;
            back->setType(TagLib::ID3v2::AttachedPictureFrame::BackCover);
            back->setMimeType("image/png");
            back->setPicture(TagLib::ByteVector("back", 4));
            tag->addFrame(back);
            auto *front = new TagLib::ID3v2::AttachedPictureFrame;
            front->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            front->setMimeType("image/jpeg");
            front->setPicture(TagLib::ByteVector(Cover.constData(), unsigned(Cover.size())));
            tag->addFrame(front);
        };
        if (format == QLatin1String("mp3")) {
            TagLib::MPEG::File file(name.constData());
            addPicture(file.ID3v2Tag(true));
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
        } else {
            TagLib::RIFF::WAV::File file(name.constData());
            addPicture(file.ID3v2Tag());
            QVERIFY(file.save());
        }
    } else if (format == QLatin1String("flac") || format == QLatin1String("ogg")) {
        // The picture passes to the file or the comment it is added to, which deletes it.
        auto *picture = new TagLib::FLAC::Picture;
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setMimeType("image/jpeg");
        picture->setData(TagLib::ByteVector(Cover.constData(), unsigned(Cover.size())));
        if (format == QLatin1String("flac")) {
            TagLib::FLAC::File file(name.constData());
            file.addPicture(picture);
            QVERIFY(file.save());
        } else {
            TagLib::Ogg::Vorbis::File file(name.constData());
            file.tag()->addPicture(picture);
            QVERIFY(file.save());
        }
    } else if (format == QLatin1String("wma")) {
        TagLib::ASF::File file(name.constData());
        // Unlike the FLAC picture this one is a value, wrapped in an attribute under the name ASF
        // uses for pictures.
        TagLib::ASF::Picture picture;
        picture.setType(TagLib::ASF::Picture::FrontCover);
        picture.setMimeType("image/jpeg");
        picture.setPicture(TagLib::ByteVector(Cover.constData(), unsigned(Cover.size())));
        file.tag()->setAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
        QVERIFY(file.save());
    } else if (format == QLatin1String("m4a")) {
        // MP4 keeps its covers as a list in a single item. Opus has no branch here and gets the
        // text details only.
        TagLib::MP4::File file(name.constData());
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG,
                                            TagLib::ByteVector(Cover.constData(), unsigned(Cover.size()))));
        file.tag()->setItem("covr", covers);
        QVERIFY(file.save());
    }
}

} // namespace

// Lets test rows carry Entries. The macro must stand outside any namespace, and it could not take
// the type written out, because of the comma between the pair's arguments.
Q_DECLARE_METATYPE(Entries)

QString TestTagReader::copyOf(const QString &format, const QString &row)
{
    const QString path = m_dir.filePath(row + QLatin1Char('.') + format);
    // QFile::copy does not overwrite, so a copy left from an earlier call would make it fail and
    // return an empty path.
    QFile::remove(path);
    return QFile::copy(m_dir.filePath(QStringLiteral("tone.") + format), path) ? path : QString();
}

void TestTagReader::initTestCase()
{
    // GStreamer must be initialised before the first pipeline is built.
    gst_init(nullptr, nullptr);
    for (const auto &e : Encoders) {
        const QString out = m_dir.filePath(QStringLiteral("tone.") + QLatin1String(e.format));
        // Both places are filled in one call, so a percent sign in the path is not taken for
        // another place.
        QVERIFY2(runPipeline(QStringLiteral("audiotestsrc num-buffers=20 freq=997 volume=0.25 ! audioconvert ! %1 "
                                            "! filesink location=\"%2\"")
                                 .arg(QLatin1String(e.encoder), out)),
                 e.encoder);
    }
}

void TestTagReader::readsGains_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<GainTags>("expected");
    QTest::addColumn<int>("problems");

    const Entries all{{"REPLAYGAIN_TRACK_GAIN", "-6.00 dB"},
                      {"REPLAYGAIN_TRACK_PEAK", "0.250000"},
                      {"REPLAYGAIN_ALBUM_GAIN", "+1.50 dB"},
                      {"REPLAYGAIN_ALBUM_PEAK", "0.5"}};
    // The same values under lower-case names, with the track's peak written shorter; both sets
    // must read alike.
    const Entries lower{{"replaygain_track_gain", "-6.00 dB"},
                        {"replaygain_track_peak", "0.25"},
                        {"replaygain_album_gain", "+1.50 dB"},
                        {"replaygain_album_peak", "0.5"}};
    // In the order track gain, track peak, album gain, album peak; an empty pair of braces in a
    // row stands for a value that must be absent.
    const GainTags allRead{-6, 0.25, 1.5, 0.5};
    QTest::newRow("mp3, ID3v2 TXXX") << "mp3" << "txxx" << all << allRead << 0;
    QTest::newRow("mp3, ID3v2 RVA2") << "mp3" << "rva2" << Entries{{"TRACK", "-6 0.25"}, {"ALBUM", "1.5"}}
                                     << GainTags{-6, 0.25, 1.5, {}} << 0;
    QTest::newRow("mp3, APEv2") << "mp3" << "ape" << all << allRead << 0;
    QTest::newRow("wma, ASF attributes") << "wma" << "asf" << lower << allRead << 0;
    QTest::newRow("wma, ASF, names in capitals") << "wma" << "asf" << all << allRead << 0;
    QTest::newRow("wav, ID3 chunk") << "wav" << "wav" << all << allRead << 0;
    QTest::newRow("wav, id3 chunk") << "wav" << "wav-id3" << all << allRead << 0;
    QTest::newRow("aiff, ID3 chunk") << "aiff" << "aiff" << all << allRead << 0;
    QTest::newRow("flac, Xiph comment") << "flac" << "flac" << lower << allRead << 0;
    QTest::newRow("ogg, Vorbis comment") << "ogg" << "vorbis" << all << allRead << 0;
    // R128 gains count in 1/256 dB towards -23 LUFS, so 5 dB are added: -1792 / 256 + 5 is -2, and
    // 256 / 256 + 5 is 6.
    QTest::newRow("opus, R128 to -18 LUFS") << "opus" << "opus"
                                            << Entries{{"R128_TRACK_GAIN", "-1792"}, {"R128_ALBUM_GAIN", "256"}}
                                            << GainTags{-2, {}, 6, {}} << 0;
    // Names that do not belong in Opus are passed over in silence, while a bad value under the
    // right name counts as a problem in the next row.
    QTest::newRow("opus, ReplayGain's names ignored") << "opus" << "opus" << all << GainTags{} << 0;
    QTest::newRow("opus, an R128 gain in dB") << "opus" << "opus" << Entries{{"R128_TRACK_GAIN", "-7 dB"}}
                                              << GainTags{} << 1;
    QTest::newRow("m4a, iTunes freeform atoms") << "m4a" << "mp4" << lower << allRead << 0;
    QTest::newRow("untagged mp3") << "mp3" << "txxx" << Entries{} << GainTags{} << 0;
    QTest::newRow("untagged wav") << "wav" << "wav" << Entries{} << GainTags{} << 0;
    // What is not a gain is said and left out; the rest is read.
    QTest::newRow("mp3, abc is not a gain")
        << "mp3" << "txxx" << Entries{{"REPLAYGAIN_TRACK_GAIN", "abc"}, {"REPLAYGAIN_ALBUM_GAIN", "-2 dB"}}
        << GainTags{{}, {}, -2, {}} << 1;
    QTest::newRow("wma, abc is not a gain") << "wma" << "asf" << Entries{{"REPLAYGAIN_TRACK_GAIN", "abc"}}
                                            << GainTags{} << 1;
    QTest::newRow("wav, beyond 51 dB") << "wav" << "wav" << Entries{{"REPLAYGAIN_TRACK_GAIN", "-60 dB"}}
                                       << GainTags{} << 1;
    QTest::newRow("flac, beyond 51 dB") << "flac" << "flac" << Entries{{"REPLAYGAIN_ALBUM_GAIN", "+51.5 dB"}}
                                        << GainTags{} << 1;
    // The gain stays although the peak beside it is turned down.
    QTest::newRow("m4a, a peak below 0") << "m4a" << "mp4"
                                         << Entries{{"replaygain_track_gain", "1 dB"}, {"replaygain_track_peak", "-1"}}
                                         << GainTags{1, {}, {}, {}} << 1;
    // -32768 is still a valid 16-bit number, but it comes to -128 + 5 = -123 dB.
    QTest::newRow("opus, beyond 51 dB") << "opus" << "opus" << Entries{{"R128_ALBUM_GAIN", "-32768"}} << GainTags{}
                                        << 1;
    QTest::newRow("mp3, RVA2 beyond 51 dB") << "mp3" << "rva2" << Entries{{"TRACK", "-60"}} << GainTags{} << 1;
}

void TestTagReader::readsGains()
{
    QFETCH(QString, format);
    QFETCH(QString, scheme);
    QFETCH(Entries, entries);
    QFETCH(GainTags, expected);
    QFETCH(int, problems);
    // The row's name becomes a file name, so it must not hold a slash.
    const QString path = copyOf(format, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(!path.isEmpty());
    // Rows without entries leave the file as the encoder wrote it, with no tag added by TagLib.
    if (!entries.isEmpty())
        QVERIFY(writeTags(path, scheme, entries));
    const SongTags tags = readTags(path);
    QVERIFY(near(tags.gains.trackGain, expected.trackGain));
    QVERIFY(near(tags.gains.trackPeak, expected.trackPeak));
    QVERIFY(near(tags.gains.albumGain, expected.albumGain));
    QVERIFY(near(tags.gains.albumPeak, expected.albumPeak));
    QVERIFY2(tags.problems.size() == problems, qPrintable(tags.problems.join(QLatin1Char('\n'))));
    // The encoder's own length, read along.
    QVERIFY2(std::abs(tags.lengthMs - ToneMs) < 60, qPrintable(QString::number(tags.lengthMs)));
}

void TestTagReader::id3TagsAsWritten_data()
{
    // Frames the way some taggers write them, which TagLib does not.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("version");
    QTest::addColumn<GainTags>("expected");
    QTest::addColumn<int>("problems");
    // The first zero says Latin-1, the second ends the description: 1 + 21 + 1 + 8 bytes make 31.
    // The length is given since the text would otherwise stop at its first zero.
    QTest::newRow("2.3, Latin-1") << txxx(3, QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-7.10 dB", 31)) << 3
                                  << GainTags{-7.1, {}, {}, {}} << 0;
    // Encoding 1 is UTF-16 with a byte-order mark, and the value brings a mark of its own.
    QTest::newRow("2.4, UTF-16 with a BOM")
        << txxx(4, "\x01" + utf16("replaygain_album_gain") + QByteArray(2, '\0') + utf16("+1.50 dB")) << 4
        << GainTags{{}, {}, 1.5, {}} << 0;
    QTest::newRow("2.3, not a number") << txxx(3, QByteArray("\0REPLAYGAIN_TRACK_GAIN\0loud", 27)) << 3 << GainTags{}
                                       << 1;
    // Each 0xFF of its byte-order marks is followed by a 0x00 it gained.
    const QByteArray unsynchronised = "\x01" + utf16("REPLAYGAIN_TRACK_PEAK").replace("\xff", QByteArray("\xff\x00", 2))
        + QByteArray(2, '\0') + utf16("0.5").replace("\xff", QByteArray("\xff\x00", 2));
    // The flag 0x02 tells the reader to take the added zeros out again; the frame's size counts
    // them.
    QTest::newRow("2.4, frame unsynchronised") << txxx(4, unsynchronised, 0x02) << 4 << GainTags{{}, 0.5, {}, {}} << 0;
    // The header announces 25 bytes of content, but only 10 of them are left inside the tag.
    // Reading on would take in the MP3 frames behind it; the frame is dropped without a problem
    // being noted.
    QTest::newRow("a frame running past the tag")
        << txxx(3, QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-1", 25)).left(20) << 3 << GainTags{} << 0;
}

void TestTagReader::id3TagsAsWritten()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, version);
    QFETCH(GainTags, expected);
    QFETCH(int, problems);
    const QString path = m_dir.filePath(QStringLiteral("as-written.mp3"));
    // The tag is put in front of the untagged tone, so real audio follows it. Each row overwrites
    // the same file.
    QVERIFY(writeBytes(path, id3(version, frame, readBytes(m_dir.filePath(QStringLiteral("tone.mp3"))))));
    const SongTags tags = readTags(path);
    QVERIFY(near(tags.gains.trackGain, expected.trackGain));
    QVERIFY(near(tags.gains.albumGain, expected.albumGain));
    QVERIFY(near(tags.gains.trackPeak, expected.trackPeak));
    QVERIFY2(tags.problems.size() == problems, qPrintable(tags.problems.join(QLatin1Char('\n'))));
}

void TestTagReader::readsSongDetails_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("picture");
    QTest::newRow("mp3, ID3v2") << "mp3" << true;
    QTest::newRow("wma, ASF") << "wma" << true;
    QTest::newRow("wav, ID3 chunk") << "wav" << true;
    QTest::newRow("flac") << "flac" << true;
    QTest::newRow("ogg, Vorbis") << "ogg" << true;
    // writeDetails puts no picture into an Opus file, so none may come back.
    QTest::newRow("opus") << "opus" << false;
    QTest::newRow("m4a") << "m4a" << true;
}

void TestTagReader::readsSongDetails()
{
    QFETCH(QString, format);
    QFETCH(bool, picture);
    const QString path = copyOf(format, QStringLiteral("details"));
    writeDetails(path, format);
    // A check that failed inside writeDetails ended only that function; going on would report
    // missing tags as well.
    if (QTest::currentTestFailed())
        return;
    const SongTags tags = readTags(path);
    QCOMPARE(tags.title, QStringLiteral("Tón"));
    QCOMPARE(tags.artist, QStringLiteral("Artist"));
    QCOMPARE(tags.album, QStringLiteral("Album"));
    QCOMPARE(tags.albumArtist, QStringLiteral("Various"));
    QCOMPARE(tags.trackNumber, 7);
    QVERIFY2(std::abs(tags.lengthMs - ToneMs) < 60, qPrintable(QString::number(tags.lengthMs)));
    if (picture) {
        // The front cover, wherever it stands among the pictures.
        QCOMPARE(tags.picture, Cover);
        QCOMPARE(tags.pictureMimeType, QStringLiteral("image/jpeg"));
    } else {
        QVERIFY(tags.picture.isEmpty());
    }
    QVERIFY2(tags.problems.isEmpty(), qPrintable(tags.problems.join(QLatin1Char('\n'))));
    // Only what was asked for.
    QString reason;
    const SongFile song = SongFile::open(QFile::encodeName(path), &reason);
    const SongTags gainsOnly = TagReader(TagReader::Gains).read(song.fd());
    QVERIFY(gainsOnly.title.isEmpty() && gainsOnly.picture.isEmpty());
    // -1 marks a length that was not read, to be told from a length of 0.
    QCOMPARE(gainsOnly.lengthMs, -1);
}

void TestTagReader::readsTheOpenFileNotItsName()
{
    const QString path = copyOf(QStringLiteral("mp3"), QStringLiteral("swapped"));
    QVERIFY(writeTags(path, QStringLiteral("txxx"), {{"REPLAYGAIN_TRACK_GAIN", "-3 dB"}}));
    QString reason;
    const SongFile song = SongFile::open(QFile::encodeName(path), &reason);
    QVERIFY(song.isOpen());
    // Another file takes its name once it is open.
    const QString other = copyOf(QStringLiteral("mp3"), QStringLiteral("other"));
    QVERIFY(writeTags(other, QStringLiteral("txxx"), {{"REPLAYGAIN_TRACK_GAIN", "+4 dB"}}));
    // rename moves the name to the other file, while the open descriptor stays with the first one.
    // The gains -3 and +4 tell which of them was read.
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    // Moving by 0 from the current place returns the offset without changing it.
    const off_t offset = ::lseek(song.fd(), 0, SEEK_CUR);
    QVERIFY(near(TagReader().read(song.fd()).gains.trackGain, -3.0));
    // pread: what GStreamer reads of it next is where it was.
    QCOMPARE(::lseek(song.fd(), 0, SEEK_CUR), offset);
    // A pipe or a folder is no song file.
    int pipe[2];
    // Nothing is ever written to the pipe, so a reader that simply read from it would wait for
    // good. It has to give up with one problem noted.
    QVERIFY(::pipe(pipe) == 0);
    const SongTags fromPipe = TagReader().read(pipe[0]);
    ::close(pipe[0]);
    ::close(pipe[1]);
    QVERIFY(!fromPipe.gains.hasGain() && fromPipe.problems.size() == 1);
}

void TestTagReader::boundsWhatItReads()
{
    const QString path = copyOf(QStringLiteral("mp3"), QStringLiteral("large"));
    // The padding makes the tag larger than the 65536 and the 32768 bytes allowed below, yet well
    // within the default limits.
    QVERIFY(writeTags(path, QStringLiteral("txxx"),
                      {{"REPLAYGAIN_TRACK_GAIN", "-3 dB"}, {"PADDING", QByteArray(100000, 'x')}}));
    // A tag larger than one read may be is not read, and said.
    TagReadLimits small;
    small.blockBytes = 64 << 10;
    const SongTags cut = readTags(path, small);
    // The gain is lost along with the padding: the tag is taken whole or not at all.
    QVERIFY(!cut.gains.hasGain());
    QVERIFY2(cut.problems.size() == 1, qPrintable(cut.problems.join(QLatin1Char('\n'))));
    // Nor more than all reads together may be.
    TagReadLimits total;
    total.totalBytes = 32 << 10;
    QVERIFY(!readTags(path, total).gains.hasGain());
    // Within them, it is.
    QVERIFY(near(readTags(path).gains.trackGain, -3.0));
    // A picture larger than allowed is left out, the rest read.
    const QString pictured = copyOf(QStringLiteral("flac"), QStringLiteral("pictured"));
    writeDetails(pictured, QStringLiteral("flac"));
    TagReadLimits pictures;
    // The cover has 4 + 300 + 2 = 306 bytes, so 305 is the largest limit that still keeps it out.
    pictures.pictureBytes = Cover.size() - 1;
    const SongTags noPicture = readTags(pictured, pictures);
    QVERIFY(noPicture.picture.isEmpty());
    QCOMPARE(noPicture.title, QStringLiteral("Tón"));
}

void TestTagReader::parsesValues_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("text");
    // An empty expected value means the text must be turned down.
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("gain in dB") << QByteArray("gain") << QByteArray("-6.20 dB") << std::optional(-6.2);
    QTest::newRow("gain, dB in any case, no space") << QByteArray("gain") << QByteArray("+3.5DB") << std::optional(3.5);
    QTest::newRow("gain, a bare number") << QByteArray("gain") << QByteArray(" 2 ") << std::optional(2.0);
    QTest::newRow("gain abc") << QByteArray("gain") << QByteArray("abc") << std::optional<double>();
    // The limit itself is still allowed, on either side of zero.
    QTest::newRow("gain at 51 dB") << QByteArray("gain") << QByteArray("-51 dB") << std::optional(-51.0);
    QTest::newRow("gain beyond 51 dB") << QByteArray("gain") << QByteArray("51.01 dB") << std::optional<double>();
    // Usual number parsing accepts "inf" and "nan", so these two have to be turned down on
    // purpose.
    QTest::newRow("gain inf") << QByteArray("gain") << QByteArray("inf") << std::optional<double>();
    QTest::newRow("gain nan") << QByteArray("gain") << QByteArray("nan") << std::optional<double>();
    QTest::newRow("peak") << QByteArray("peak") << QByteArray("0.988") << std::optional(0.988);
    // A peak above full scale is valid, as lossy coding can overshoot it; only negative and
    // infinite ones are not.
    QTest::newRow("peak above 1") << QByteArray("peak") << QByteArray("1.5") << std::optional(1.5);
    QTest::newRow("peak below 0") << QByteArray("peak") << QByteArray("-0.1") << std::optional<double>();
    QTest::newRow("peak inf") << QByteArray("peak") << QByteArray("inf") << std::optional<double>();
    QTest::newRow("R128 -1792: -2 dB") << QByteArray("r128") << QByteArray("-1792") << std::optional(-2.0);
    QTest::newRow("R128 0: +5 dB") << QByteArray("r128") << QByteArray("0") << std::optional(5.0);
    QTest::newRow("R128 in dB") << QByteArray("r128") << QByteArray("-7 dB") << std::optional<double>();
    // Q7.8 is a signed 16-bit number and ends at 32767.
    QTest::newRow("R128 beyond Q7.8") << QByteArray("r128") << QByteArray("40000") << std::optional<double>();
    // This one fits 16 bits, but 12000 / 256 + 5 is 51.875 dB, beyond the limit once the 5 dB are
    // added.
    QTest::newRow("R128 beyond 51 dB") << QByteArray("r128") << QByteArray("12000") << std::optional<double>();
}

void TestTagReader::parsesValues()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, text);
    QFETCH(std::optional<double>, expected);
    QString problem;
    // A kind that is neither gain nor peak goes to the R128 parser.
    const std::optional<double> value = kind == "gain" ? parseGain(text, &problem)
        : kind == "peak"                              ? parsePeak(text, &problem)
                                                      : parseR128Gain(text, &problem);
    QVERIFY(near(value, expected));
    // A problem is given exactly when there is no value, never along with one.
    QCOMPARE(problem.isEmpty(), expected.has_value());
}

QTEST_GUILESS_MAIN(TestTagReader)
#include "tst_tagreader.moc"
