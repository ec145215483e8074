// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/coverart.h"
#include "playback/gstengine.h"
#include "playback/loudness.h"
#include "playback/loudnesscache.h"
#include "playback/loudnessmeasure.h"
#include "playback/loudnessmeter.h"
#include "playback/mediaplayer.h"
#include "playback/songchecker.h"
#include "playback/songfactsreader.h"
#include "playback/songfile.h"
#include "playback/tagreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <functional>

// Which gain each song plays at, read from its tags or measured, and what
// the real engine makes heard of it: levels in the captured sound.
class TestLoudness : public QObject
{
    Q_OBJECT
private slots:
    // Encodes all the songs once for the whole class; the tests only read them.
    void initTestCase();
    void gainRules_data();
    void gainRules();
    void readsGainTags_data();
    void readsGainTags();
    void cacheKeepsMeasures();
    void measuresLoudness();
    void tagGainIsHeard_data();
    void tagGainIsHeard();
    void albumInOrderTrackWhenShuffled_data();
    void albumInOrderTrackWhenShuffled();
    void measuredSongsMeetInLevel();
    void taggedAlbumStaysGapless();
    void aChangeHoldsFromTheNextSong_data();
    void aChangeHoldsFromTheNextSong();
    void quietSongIsRaised_data();
    void quietSongIsRaised();
    void embeddedCoverIsKept_data();
    void embeddedCoverIsKept();
    void coversTooLargeAreLeftOut();

private:
    // The player's interface takes paths as encoded bytes, not as QString.
    QByteArray file(const QString &name) const { return QFile::encodeName(m_dir.filePath(name)); }
    // One folder for all tests. Those that keep measures or covers use a subfolder of their own in
    // it, so none finds what another one kept.
    QTemporaryDir m_dir;
};

namespace {

// Samples in a second. As the main test tone is Rate samples long, this also serves as the length
// of a one-second song.
constexpr int Rate = 44100;
// Hz. It shares no factor with the sample rate, so the tone's samples do not repeat within its
// second.
constexpr int Tone = 997;

using Tags = std::function<void(GstTagSetter *)>;

// Encodes wav with the pipeline tail encoder, tags set on its tag setter.
bool encode(const QString &wav, const QByteArray &out, const QString &encoder, const Tags &tags)
{
    // The encoder text is the tail of the pipeline and may hold several elements, such as an
    // encoder and its muxer. The locations are quoted, so paths with spaces still parse.
    const QString description = QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! %2 "
                                               "! filesink location=\"%3\"")
                                    .arg(wav, encoder, QFile::decodeName(out));
    return runPipeline(description, [&tags](GstElement *pipeline) {
        // Looks elements up by what they can do rather than by name, so the same code reaches an
        // encoder that writes tags itself, like vorbisenc, and a muxer that does, like id3v2mux.
        GstIterator *setters = gst_bin_iterate_all_by_interface(GST_BIN(pipeline), GST_TYPE_TAG_SETTER);
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(setters, &item) == GST_ITERATOR_OK) {
            tags(GST_TAG_SETTER(g_value_get_object(&item)));
            // Each step puts a reference to an element into item; the reset drops it before the
            // next one is stored.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(setters);
    });
}

Tags comments(const QList<QByteArray> &entries)
{
    // The closure keeps its own copy of the entries, since it is called later, from encode.
    // Appending lets all of them stay; replacing would leave only the last. They go in as raw
    // KEY=value text, which is how malformed values get into the files.
    return [entries](GstTagSetter *setter) {
        for (const QByteArray &entry : entries)
            gst_tag_setter_add_tags(setter, GST_TAG_MERGE_APPEND, GST_TAG_EXTENDED_COMMENT, entry.constData(), nullptr);
    };
}

// A picture as a tag: its bytes, told as a JPEG.
Tags picture(const QByteArray &bytes)
{
    return [bytes](GstTagSetter *setter) {
        // Copies the bytes. The sample takes its own references to buffer and caps, and the tag
        // list its own to the sample, so all three are released at the end.
        GstBuffer *buffer = gst_buffer_new_memdup(bytes.constData(), gsize(bytes.size()));
        GstCaps *caps = gst_caps_new_empty_simple("image/jpeg");
        GstSample *sample = gst_sample_new(buffer, caps, nullptr, nullptr);
        // The album artist and track number travel with the picture, so embeddedCoverIsKept can
        // see that the tags were read even when the picture is refused.
        gst_tag_setter_add_tags(setter, GST_TAG_MERGE_REPLACE, GST_TAG_IMAGE, sample, GST_TAG_ALBUM_ARTIST, "Various",
                                GST_TAG_TRACK_NUMBER, 3u, nullptr);
        gst_sample_unref(sample);
        gst_caps_unref(caps);
        gst_buffer_unref(buffer);
    };
}

// Gives the same bytes at each call; embeddedCoverIsKept relies on it when it compares the kept
// file with a new jpeg().
QByteArray jpeg()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Gains as GStreamer's typed tags, which the encoder or muxer writes in its format's own way. Only
// the track has a peak: 0.25, about -12 dB of full scale, so a gain up to about +12 dB would not
// clip. The album's peak stays missing.
Tags gains(double track, double album)
{
    return [=](GstTagSetter *setter) {
        gst_tag_setter_add_tags(setter, GST_TAG_MERGE_REPLACE, GST_TAG_TRACK_GAIN, track, GST_TAG_ALBUM_GAIN, album,
                                GST_TAG_TRACK_PEAK, 0.25, nullptr);
    };
}

// The sound's level in dB of full scale (RMS), between from and to (samples).
double levelDb(const QByteArray &captured, qint64 from, qint64 to)
{
    // Taken as 16-bit samples of one channel, hence size / 2 for their number throughout these
    // tests.
    const auto *samples = reinterpret_cast<const qint16 *>(captured.constData());
    // A capture shorter than expected is measured as far as it goes. With nothing in range the
    // divisor is 1 and the sum 0, so the level comes out as minus infinity and the comparisons
    // with a tolerance fail.
    to = qMin(to, qint64(captured.size() / 2));
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    // A sine's RMS lies 3.01 dB below its peak: a tone with its peak at -12 dB gives -15.01 here.
    return 10 * std::log10(sum / double(qMax<qint64>(1, to - from)) / (32768.0 * 32768.0));
}

// Each song's level, by its length in samples (the middle of it, clear of the joins).
QList<double> songLevels(const QByteArray &captured, const QList<qint64> &lengths)
{
    QList<double> levels;
    qint64 start = 0;
    for (qint64 length : lengths) {
        // Leaves out a fifth at both ends. For two songs of 44100 samples the ranges are 8820 to
        // 35280 and 52920 to 79380, so a shift of a few samples at a join cannot change a level.
        levels << levelDb(captured, start + length / 5, start + length - length / 5);
        start += length;
    }
    return levels;
}

// The songs of paths from first on, each as the row of its place.
SongSequence following(const QList<QByteArray> &paths, int first, SongOrder order)
{
    SongSequence songs;
    for (int i = first; i < paths.size(); ++i)
        songs.append({paths[i], i, -1, 0, order});
    return songs;
}

// Plays paths in a row on a capturing player, naming what follows at each
// change as the controller does; what it heard.
QByteArray playRow(MediaPlayer &media, const QList<QByteArray> &paths, SongOrder order = SongOrder::InOrder)
{
    GstEngine &engine = media.engine();
    // What the worker says of each song is there before it plays: capture runs
    // faster than the songs, and a busy machine starts a worker slowly.
    if (SongFactsReader *facts = media.songFacts()) {
        // Asks for the verdict on each song and drops it; only its being ready counts. A file that
        // cannot be opened is passed over here and left to the player.
        for (const QByteArray &path : paths) {
            QString reason;
            const SongFile song = SongFile::open(path, &reason);
            if (song.isOpen())
                facts->checker().verdict(song.fd(), path, std::chrono::minutes(1), std::chrono::minutes(1));
        }
    }
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    // The first song is named by setFileName, so what follows starts at index 1.
    SongSequence upcoming = revisedSequence({}, following(paths, 1, order));
    int started = 0;
    // At each change the song now playing leaves the head of the sequence, and the rest is named
    // again from the one after it. With four paths, the first change names those at 2 and 3, the
    // last names none.
    const QMetaObject::Connection changes = QObject::connect(&engine, &GstEngine::nextStarted, &engine, [&] {
        ++started;
        upcoming.removeFirst();
        upcoming = revisedSequence(upcoming, following(paths, 1 + started, order));
        media.setUpcoming(upcoming);
    });
    media.setFileName(paths.first(), order);
    media.play();
    media.setUpcoming(upcoming);
    const bool ended = ends.wait(30000);
    // The handler refers to local variables of this call, while the player lives on and may be
    // handed to playRow again, so it must not stay connected.
    QObject::disconnect(changes);
    // Empty when the end did not come in time; callers see that as a failed length or level.
    return ended ? engine.captured() : QByteArray();
}

// Fields not set here keep their defaults; aChangeHoldsFromTheNextSong sets preampDb on the
// result.
LoudnessSettings settings(LoudnessMode mode, bool measure = false, const QString &cache = {})
{
    LoudnessSettings s;
    s.mode = mode;
    s.measureUntagged = measure;
    s.cacheFolder = cache;
    return s;
}

} // namespace

void TestLoudness::initTestCase()
{
    // Every file is encoded before the first engine starts: it keeps no encoder.
    gst_init(nullptr, nullptr);
    const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
    // One second of the tone with its peak at -12 dB of full scale, a linear 0.2512. All the songs
    // in the table below are made from it, so they differ in level only by their gain.
    QVERIFY(writeToneWav(tone, Rate, Rate, Tone, -12));
    const struct
    {
        const char *name;
        const char *encoder;
        Tags tags;
    } files[] = {
        {"track-6.ogg", "vorbisenc ! oggmux", comments({"REPLAYGAIN_TRACK_GAIN=-6.00 dB"})},
        {"plain.ogg", "vorbisenc ! oggmux", comments({})},
        {"both.ogg", "vorbisenc ! oggmux",
         comments({"REPLAYGAIN_TRACK_GAIN=-6.5 dB", "REPLAYGAIN_TRACK_PEAK=0.25", "REPLAYGAIN_ALBUM_GAIN=-3 dB",
                   "REPLAYGAIN_ALBUM_PEAK=0.5"})},
        {"notanumber.ogg", "vorbisenc ! oggmux",
         comments({"REPLAYGAIN_TRACK_GAIN=abc", "REPLAYGAIN_ALBUM_GAIN=-2 dB"})},
        {"absurd.ogg", "vorbisenc ! oggmux", comments({"REPLAYGAIN_TRACK_GAIN=-60 dB"})},
        {"track.flac", "flacenc", comments({"replaygain_track_gain=+2.25 dB", "REPLAYGAIN_TRACK_PEAK=0.125"})},
        {"r128.opus", "audioresample ! opusenc ! oggmux", comments({"R128_TRACK_GAIN=-1792", "R128_ALBUM_GAIN=256"})},
        {"r128bad.opus", "audioresample ! opusenc ! oggmux",
         comments({"R128_TRACK_GAIN=-7 dB", "REPLAYGAIN_TRACK_GAIN=-1 dB"})},
        {"id3.mp3", "lamemp3enc ! id3v2mux", gains(-4.5, -1.25)},
        {"ape.mp3", "lamemp3enc ! apev2mux", gains(1.5, -0.5)},
        {"raise6.ogg", "vorbisenc ! oggmux", comments({"REPLAYGAIN_TRACK_GAIN=+6 dB"})},
        {"raise6peak.ogg", "vorbisenc ! oggmux",
         comments({"REPLAYGAIN_TRACK_GAIN=+6 dB", "REPLAYGAIN_TRACK_PEAK=0.2512"})},
        {"album-3-track-6.ogg", "vorbisenc ! oggmux", gains(-6, -3)},
        {"album-3-track-1.ogg", "vorbisenc ! oggmux", gains(-1, -3)},
        {"picture.mp3", "lamemp3enc ! id3v2mux", picture(jpeg())},
        {"notpicture.mp3", "lamemp3enc ! id3v2mux", picture("this is text, told as a picture")},
    };
    for (const auto &f : files)
        QVERIFY2(encode(tone, file(QLatin1String(f.name)), QLatin1String(f.encoder), f.tags), f.name);
    // An album cut from one tone, each track tagged.
    const QList<int> cuts{Rate / 2 + 123, Rate / 3 + 7, Rate / 2 + 1, Rate / 4};
    // The sample at which the next piece of the tone begins: 0, 22173, 36880 and 58931. Each file
    // goes on where the one before stopped, so the joins have no step of their own.
    int at = 0;
    for (int i = 0; i < cuts.size(); ++i) {
        const QString wav = m_dir.filePath(QStringLiteral("cut%1.wav").arg(i));
        QVERIFY(writeToneWav(wav, cuts[i], Rate, 440, -9, at));
        at += cuts[i];
        // Track gains of -1, -2, -3 and -4 dB but one album gain of -2 dB. Only the album's gain
        // leaves the joins level, so a wrong choice shows up in taggedAlbumStaysGapless.
        QVERIFY(encode(wav, file(QStringLiteral("cut%1.ogg").arg(i)), QStringLiteral("vorbisenc ! oggmux"),
                       gains(-1.0 - i, -2.0)));
    }
}

void TestLoudness::gainRules_data()
{
    QTest::addColumn<GainTags>("tags");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<LoudnessMode>("mode");
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("peak");

    // In the order track gain, track peak, album gain, album peak. All four values differ, so the
    // result shows which pair was taken.
    const GainTags both{-6, 0.5, -3, 0.7};
    const GainTags trackOnly{-6, 0.5, {}, {}};
    const GainTags albumOnly{{}, {}, -3, {}};
    const GainTags none;
    QTest::newRow("auto, in order: the album's") << both << false << LoudnessMode::Auto << false << -3.0 << 0.7;
    QTest::newRow("auto, shuffled: the track's") << both << false << LoudnessMode::Auto << true << -6.0 << 0.5;
    QTest::newRow("album, shuffled: the album's") << both << false << LoudnessMode::Album << true << -3.0 << 0.7;
    QTest::newRow("track, in order: the track's") << both << false << LoudnessMode::Track << false << -6.0 << 0.5;
    QTest::newRow("album with only a track gain") << trackOnly << false << LoudnessMode::Album << false << -6.0 << 0.5;
    // The album's gain stands in for the missing track gain. With no peak tagged or measured, the
    // peak is taken as 1, full scale.
    QTest::newRow("track with only an album gain, no peak") << albumOnly << false << LoudnessMode::Track << true << -3.0
                                                             << 1.0;
    QTest::newRow("tags win over a measure") << trackOnly << true << LoudnessMode::Auto << false << -6.0 << 0.5;
    // 4.0 and 0.25 are the fixed measure that gainRules makes for rows with measured set.
    QTest::newRow("no tags: the measure") << none << true << LoudnessMode::Auto << true << 4.0 << 0.25;
    QTest::newRow("no tags, no measure: 0 dB") << none << false << LoudnessMode::Album << false << 0.0 << 1.0;
    // A tag's gain without its peak goes as far as the measured peak allows;
    // until that is known, peak 1 holds it at 0 dB.
    const GainTags raise{3, {}, {}, {}};
    QTest::newRow("a gain without its peak: the measured peak") << raise << true << LoudnessMode::Auto << false << 3.0
                                                                << 0.25;
    // The full 3 dB are still expected here: chooseGain reports the gain as chosen, with the peak
    // that limits it beside it, and does not cut it itself.
    QTest::newRow("a gain without its peak, not measured yet") << raise << false << LoudnessMode::Auto << false << 3.0
                                                               << 1.0;
    const GainTags albumNoPeak{-6, 0.5, 2, {}};
    // The peak must be the measured 0.25. The track's tagged 0.5 is there too but belongs to the
    // other gain, and must not be borrowed.
    QTest::newRow("the album's gain without its peak: the measured one") << albumNoPeak << true << LoudnessMode::Auto
                                                                         << false << 2.0 << 0.25;
    QTest::newRow("the track's with its own peak beside it") << albumNoPeak << true << LoudnessMode::Auto << true
                                                             << -6.0 << 0.5;
}

void TestLoudness::gainRules()
{
    QFETCH(GainTags, tags);
    QFETCH(bool, measured);
    QFETCH(LoudnessMode, mode);
    QFETCH(bool, shuffled);
    QFETCH(double, gain);
    QFETCH(double, peak);
    const std::optional<MeasuredGain> measure = measured ? std::optional(MeasuredGain{4.0, 0.25}) : std::nullopt;
    // The values are passed through, not computed, so exact comparison is right here.
    const GainChoice choice = chooseGain(tags, measure, mode, shuffled);
    QCOMPARE(choice.gainDb, gain);
    QCOMPARE(choice.peak, peak);
}

void TestLoudness::readsGainTags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<GainTags>("expected");
    // How many complaints the reader should have: a bad value is told and left out, a missing one
    // is neither.
    QTest::addColumn<int>("problems");
    QTest::newRow("Ogg Vorbis") << "track-6.ogg" << GainTags{-6, {}, {}, {}} << 0;
    QTest::newRow("Ogg Vorbis, all four") << "both.ogg" << GainTags{-6.5, 0.25, -3, 0.5} << 0;
    QTest::newRow("no tags") << "plain.ogg" << GainTags{} << 0;
    // Only the bad value is dropped: the track gain goes, the album's -2 dB stays.
    QTest::newRow("not a number") << "notanumber.ogg" << GainTags{{}, {}, -2, {}} << 1;
    QTest::newRow("beyond 51 dB") << "absurd.ogg" << GainTags{} << 1;
    QTest::newRow("FLAC, names in any case") << "track.flac" << GainTags{2.25, 0.125, {}, {}} << 0;
    // R128 tags count in 1/256 dB towards -23 LUFS, and 5 dB are added to reach -18. So -1792 /
    // 256 = -7 becomes -2 dB, and 256 / 256 = 1 becomes 6 dB.
    QTest::newRow("Opus R128, to -18 LUFS") << "r128.opus" << GainTags{-2, {}, 6, {}} << 0;
    // "-7 dB" is not the whole number an R128 tag has to be, which makes the one problem. The
    // valid -1 dB under ReplayGain's name must not step in for it.
    QTest::newRow("Opus: a bad R128, ReplayGain's names ignored") << "r128bad.opus" << GainTags{} << 1;
    // gains() writes no album peak, so none may be read back.
    QTest::newRow("MP3, ID3v2.4 RVA2") << "id3.mp3" << GainTags{-4.5, 0.25, -1.25, {}} << 0;
    QTest::newRow("MP3, APEv2") << "ape.mp3" << GainTags{1.5, 0.25, -0.5, {}} << 0;
    QTest::newRow("WAV") << "tone.wav" << GainTags{} << 0;
}

void TestLoudness::readsGainTags()
{
    QFETCH(QString, name);
    QFETCH(GainTags, expected);
    QFETCH(int, problems);
    QString reason;
    const SongFile song = SongFile::open(file(name), &reason);
    QVERIFY2(song.isOpen(), qPrintable(reason));
    // Reads the gains through the descriptor of the file already open, not by path.
    const SongTags read = TagReader(TagReader::Gains).read(song.fd());
    const GainTags &tags = read.gains;
    const QStringList &said = read.problems;
    // The tag formats round what they store, so the values are compared with a tolerance.
    QVERIFY(near(tags.trackGain, expected.trackGain));
    QVERIFY(near(tags.albumGain, expected.albumGain));
    QVERIFY(near(tags.trackPeak, expected.trackPeak));
    QVERIFY(near(tags.albumPeak, expected.albumPeak));
    QVERIFY2(said.size() == problems, qPrintable(said.join(QLatin1Char('\n'))));
}

void TestLoudness::cacheKeepsMeasures()
{
    const QString path = m_dir.filePath(QStringLiteral("cache/loudness"));
    // The tab and the line break in the path are there on purpose: the file keeps one entry to a
    // line with tabs between the fields, so both must be escaped when written and restored when
    // read.
    const FileKey song{"/music/a\tb\nc.ogg", 1234, 5678};
    {
        // The block ends this cache's life before the file is changed behind it; what is found
        // later can come only from the file.
        LoudnessCache cache(path);
        QVERIFY(cache.insert(song, {-7.25, 0.5}));
        QVERIFY(cache.insert({"/music/other.mp3", 1, 2}, {3.0, 0.125}));
    }
    // A line of rubbish among them is left out, the rest kept.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // Two kinds of bad line: one with too few fields, and one with the right number but x where a
    // number belongs.
    file.write("garbage\tline\n12\tx\t1\t1\t/p\n");
    file.close();
    LoudnessCache again(path);
    again.load();
    const std::optional<MeasuredGain> found = again.find(song);
    QVERIFY(found);
    QCOMPARE(found->gainDb, -7.25);
    QCOMPARE(found->peak, 0.5);
    // The same file, changed since: measured anew.
    QVERIFY(!again.find({song.path, 1235, 5678}));
    QVERIFY(!again.find({song.path, 1234, 5679}));
    QVERIFY(again.find({"/music/other.mp3", 1, 2}));
    // The line with x must not have been taken as an entry whose second number is 0.
    QVERIFY(!again.find({"/p", 12, 0}));
}

void TestLoudness::measuresLoudness()
{
    // A 997 Hz sine's loudness is its RMS (K-weighting there makes up for
    // the -0.691 dB of the formula): at -12 dBFS peak, -15.01 LUFS.
    QString reason;
    const SongFile tone = SongFile::open(file(QStringLiteral("tone.wav")), &reason);
    // Stays false: the measuring is to run to its end.
    const std::atomic<bool> cancel{false};
    const std::optional<MeasuredGain> gain = measureLoudness(tone.uri(), cancel);
    QVERIFY(gain);
    // The gain is what leads to -18 LUFS: -18 + 15.01 = -2.99 dB for a tone at -15.01.
    QVERIFY2(std::abs(gain->gainDb - (-18 + 15.01)) < 0.2, qPrintable(QString::number(gain->gainDb)));
    // The peak is linear, not in dB: 10 to the power of -0.6 is 0.2512.
    QVERIFY2(std::abs(gain->peak - std::pow(10, -12 / 20.0)) < 0.002, qPrintable(QString::number(gain->peak)));
    // Not audio: nothing.
    const QString text = m_dir.filePath(QStringLiteral("text.mp3"));
    QVERIFY(writeBytes(text, "not a song at all\n"));
    const SongFile notAudio = SongFile::open(QFile::encodeName(text), &reason);
    // No measure at all, rather than one of 0 dB, which would pass for a real result.
    QVERIFY(!measureLoudness(notAudio.uri(), cancel));
}

void TestLoudness::tagGainIsHeard_data()
{
    QTest::addColumn<LoudnessMode>("mode");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("lower"); // dB the second is heard below the first
    QTest::newRow("tagged -6 dB") << LoudnessMode::Auto << "track-6.ogg" << 6.0;
    // The same tagged file as above, so the 6 dB come from the tag and not from the encoding.
    QTest::newRow("off") << LoudnessMode::Off << "track-6.ogg" << 0.0;
    // The track gain cannot be read, so the album's -2 dB is used although the mode asks for the
    // track's.
    QTest::newRow("a tag not a number: the other") << LoudnessMode::Track << "notanumber.ogg" << 2.0;
    QTest::newRow("an absurd tag: as untagged") << LoudnessMode::Auto << "absurd.ogg" << 0.0;
}

void TestLoudness::tagGainIsHeard()
{
    QFETCH(LoudnessMode, mode);
    QFETCH(QString, second);
    QFETCH(double, lower);
    MediaPlayer media(GstEngine::Output::Capture);
    media.setLoudness(settings(mode));
    // The untagged song comes first as the reference. Both are the same tone through the same
    // encoder, so the difference in level is the gain alone.
    const QByteArray heard = playRow(media, {file(QStringLiteral("plain.ogg")), file(second)});
    // Two seconds in all, 88200 samples, within 441: neither song may be cut short or followed by
    // a pause.
    QVERIFY2(std::abs(heard.size() / 2 - 2 * Rate) < Rate / 100, qPrintable(QString::number(heard.size() / 2)));
    const QList<double> levels = songLevels(heard, {Rate, Rate});
    QVERIFY2(std::abs(levels[0] - levels[1] - lower) < 0.2,
             qPrintable(QStringLiteral("%1 and %2 dB").arg(levels[0]).arg(levels[1])));
}

void TestLoudness::aChangeHoldsFromTheNextSong_data()
{
    QTest::addColumn<LoudnessMode>("before");
    QTest::addColumn<double>("preampBefore");
    QTest::addColumn<LoudnessMode>("after");
    QTest::addColumn<double>("preampAfter");
    QTest::addColumn<double>("lower"); // dB the song after the change is heard below the one before
    // The untagged song plays at 0 dB; the tagged one at -6 - 4 = -10 dB, so 10 lower.
    QTest::newRow("preamp lowered") << LoudnessMode::Track << 0.0 << LoudnessMode::Track << -4.0 << 10.0;
    // The preamp counts for untagged songs as well: -4 dB before and -6 + 0 = -6 dB after, so 2
    // lower.
    QTest::newRow("preamp raised") << LoudnessMode::Track << -4.0 << LoudnessMode::Track << 0.0 << 2.0;
    QTest::newRow("off to track: a gain stage made") << LoudnessMode::Off << 0.0 << LoudnessMode::Track << 0.0 << 6.0;
    // Off drops the tag and the preamp together: -3 dB before and 0 after, so the second song is 3
    // dB louder, written as -3.
    QTest::newRow("track to off: every song as it is") << LoudnessMode::Track << -3.0 << LoudnessMode::Off << -3.0
                                                       << -3.0;
}

void TestLoudness::aChangeHoldsFromTheNextSong()
{
    QFETCH(LoudnessMode, before);
    QFETCH(double, preampBefore);
    QFETCH(LoudnessMode, after);
    QFETCH(double, preampAfter);
    QFETCH(double, lower);
    MediaPlayer media(GstEngine::Output::Capture);
    LoudnessSettings first = settings(before);
    first.preampDb = preampBefore;
    media.setLoudness(first);
    // Untagged, then tagged -6 dB: each the last second of what was heard.
    const QByteArray one = playRow(media, {file(QStringLiteral("plain.ogg"))});
    QVERIFY(!one.isEmpty());
    LoudnessSettings second = settings(after);
    second.preampDb = preampAfter;
    // Changed between two plays of the same player, so the engine already running has to take the
    // new settings on.
    media.setLoudness(second);
    const QByteArray two = playRow(media, {file(QStringLiteral("track-6.ogg"))});
    QVERIFY(!two.isEmpty());
    // Counts back from the end of the capture, so it does not matter what lies before the song's
    // own second. A fifth of that second is left out at both ends.
    const auto lastSecond = [](const QByteArray &heard) {
        const qint64 end = heard.size() / 2;
        return levelDb(heard, end - Rate + Rate / 5, end - Rate / 5);
    };
    QVERIFY2(std::abs(lastSecond(one) - lastSecond(two) - lower) < 0.3,
             qPrintable(QStringLiteral("%1 and %2 dB").arg(lastSecond(one)).arg(lastSecond(two))));
}

void TestLoudness::albumInOrderTrackWhenShuffled_data()
{
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    // Both tagged songs have the album gain -3 dB, and track gains of -6 and -1.
    QTest::newRow("in order: the album's") << false << -3.0 << -3.0;
    QTest::newRow("Random Play: each track's") << true << -6.0 << -1.0;
}

void TestLoudness::albumInOrderTrackWhenShuffled()
{
    QFETCH(bool, shuffled);
    QFETCH(double, first);
    QFETCH(double, second);
    MediaPlayer media(GstEngine::Output::Capture);
    media.setLoudness(settings(LoudnessMode::Auto));
    const QByteArray heard = playRow(media,
                                     {file(QStringLiteral("plain.ogg")), file(QStringLiteral("album-3-track-6.ogg")),
                                      file(QStringLiteral("album-3-track-1.ogg"))},
                                     shuffled ? SongOrder::Shuffled : SongOrder::InOrder);
    const QList<double> levels = songLevels(heard, {Rate, Rate, Rate});
    // Levels relative to the untagged first song, which plays at 0 dB.
    QVERIFY2(std::abs(levels[1] - levels[0] - first) < 0.2 && std::abs(levels[2] - levels[0] - second) < 0.2,
             qPrintable(QStringLiteral("%1, %2 and %3 dB").arg(levels[0]).arg(levels[1]).arg(levels[2])));
}

void TestLoudness::measuredSongsMeetInLevel()
{
    // Untagged songs far apart in level, measured ahead: heard alike.
    const QList<double> peaks{-6, -20, -6, -20};
    QList<QByteArray> songs;
    for (int i = 0; i < peaks.size(); ++i) {
        songs << file(QStringLiteral("untagged%1.wav").arg(i));
        // WAV files hold no gain tags. Their peaks lie 14 dB apart, so without a gain the
        // difference would be plain to see.
        QVERIFY(writeToneWav(QFile::decodeName(songs.last()), Rate, Rate, 440, peaks[i]));
    }
    const QString cache = m_dir.filePath(QStringLiteral("measures"));
    MediaPlayer media(GstEngine::Output::Capture);
    media.setLoudness(settings(LoudnessMode::Auto, true, cache));
    // Made before the row starts, since measures may come in while it plays.
    QSignalSpy measured(media.songFacts(), &SongFactsReader::measured);
    // Each is measured while the one before plays, the playing one after
    // those that follow; the first plays before it could be.
    QCOMPARE(playRow(media, songs).size() / 2, qsizetype(4 * Rate));
    // On a busy machine the meter's low-priority threads may still be at it
    // when the row ends, which stops them; the next play asks again, as here.
    const auto wasMeasured = [&](const QByteArray &song) {
        return std::any_of(measured.cbegin(), measured.cend(),
                           [&](const QList<QVariant> &args) { return args.first().toByteArray() == song; });
    };
    // The songs for which no measure was told during the row, each with its place in this list as
    // its row.
    SongSequence left;
    for (const QByteArray &song : std::as_const(songs))
        if (!wasMeasured(song))
            left.append({song, int(left.size())});
    // Three at a time: the two that follow and the playing one.
    for (qsizetype from = 0; from < left.size(); from += 3) {
        const SongSequence batch = left.mid(from, 3);
        // The last of the batch is given as the playing song, the others as those that follow.
        // Four left would make batches of three and one, the second with nothing ahead.
        media.songFacts()->measureAhead(batch.mid(0, batch.size() - 1), batch.last().path);
        // The wait runs the event loop, through which the results from the meter's threads arrive.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(batch.cbegin(), batch.cend(),
                                             [&](const UpcomingSong &song) { return wasMeasured(song.path); }),
                                 60000);
    }
    // One measure for each song: asking again must not have measured any of them twice.
    QCOMPARE(measured.size(), 4);
    // In a new run they are known from the start: all at -18 LUFS.
    MediaPlayer again(GstEngine::Output::Capture);
    again.setLoudness(settings(LoudnessMode::Auto, true, cache));
    // Read by the meter's thread: a first song played before it is would be heard unmeasured.
    QTRY_VERIFY_WITH_TIMEOUT(again.songFacts()->measuresLoaded(), 10000);
    // Reads the cache file on its own, apart from the player, to show that all four measures were
    // really written.
    LoudnessCache kept(cache + QStringLiteral("/loudness"));
    kept.load();
    for (const QByteArray &song : std::as_const(songs)) {
        QString reason;
        const SongFile open = SongFile::open(song, &reason);
        QVERIFY2(kept.find(fileKey(open.fd(), song)), song.constData());
    }
    // Must stay empty: with the measures loaded, nothing is to be measured again.
    QSignalSpy none(again.songFacts(), &SongFactsReader::measured);
    const QByteArray second = playRow(again, songs);
    const QList<double> alike = songLevels(second, {Rate, Rate, Rate, Rate});
    // The tone with its peak at -6 has a level of -9.01 dB and is lowered by about 9; the one at
    // -20 has -23.01 and is raised by about 5. Both end near -18.
    for (int i = 1; i < alike.size(); ++i)
        QVERIFY2(std::abs(alike[i] - alike[0]) < 0.5,
                 qPrintable(QStringLiteral("song %1 at %2 dB, the first at %3").arg(i).arg(alike[i]).arg(alike[0])));
    // 440 Hz weighs a little less than 997 Hz.
    QVERIFY2(std::abs(alike[0] - (-18 + 0.4)) < 0.5, qPrintable(QString::number(alike[0])));
    QCOMPARE(none.size(), 0);
    // Not to be measured: played as they are, whatever was measured before.
    MediaPlayer asTheyAre(GstEngine::Output::Capture);
    // The same cache folder, with its four measures, but measuring switched off.
    asTheyAre.setLoudness(settings(LoudnessMode::Auto, false, cache));
    const QList<double> plain = songLevels(playRow(asTheyAre, songs.mid(0, 2)), {Rate, Rate});
    // Peak less 3.01 dB: -9.01 and -23.01, the files' own levels.
    QVERIFY2(std::abs(plain[0] - (-6 - 3.01)) < 0.2 && std::abs(plain[1] - (-20 - 3.01)) < 0.2,
             qPrintable(QStringLiteral("%1 and %2 dB").arg(plain[0]).arg(plain[1])));
}

void TestLoudness::taggedAlbumStaysGapless()
{
    MediaPlayer media(GstEngine::Output::Capture);
    // Auto mode with the songs in order picks the album's gain, -2 dB for all four tracks.
    media.setLoudness(settings(LoudnessMode::Auto));
    QList<QByteArray> tracks;
    for (int i = 0; i < 4; ++i)
        tracks << file(QStringLiteral("cut%1.ogg").arg(i));
    const QByteArray heard = playRow(media, tracks);
    // The sum of the four cuts, 69956 samples.
    const qint64 total = Rate / 2 + 123 + Rate / 3 + 7 + Rate / 2 + 1 + Rate / 4;
    // Vorbis's trim may leave a sample or two, with the gain stage or without.
    QVERIFY2(std::abs(heard.size() / 2 - total) <= 4, qPrintable(QString::number(heard.size() / 2 - total)));
    // One tone at one gain throughout: no step between two samples larger
    // than the tone's own steepest (plus the codec's noise), no silence.
    const auto *s = reinterpret_cast<const qint16 *>(heard.constData());
    // The tone's peak of -9 dB lowered by the album gain of 2 dB: -11 dB, about 9235 in 16-bit
    // samples.
    const double amplitude = 32767 * std::pow(10.0, (-9 - 2) / 20.0);
    // A sine changes fastest where it crosses zero, by amplitude * 2 * pi * frequency / rate:
    // about 579 a sample here, which makes the limit below about 755.
    const double steepest = amplitude * 2 * M_PI * 440 / Rate;
    int quiet = 0;
    for (qint64 i = 1; i < heard.size() / 2; ++i) {
        QVERIFY2(std::abs(s[i] - s[i - 1]) < steepest * 1.2 + 60,
                 qPrintable(QStringLiteral("a step of %1 at sample %2").arg(std::abs(s[i] - s[i - 1])).arg(i)));
        // Counts samples in a row that are nearly zero. The tone passes through that narrow band
        // in a single sample, so 44 of them, a millisecond, can only be a gap.
        quiet = std::abs(s[i]) < 30 ? quiet + 1 : 0;
        QVERIFY2(quiet < Rate / 1000, qPrintable(QStringLiteral("silence at sample %1").arg(i)));
    }
    // The same lengths as the cuts made in initTestCase; both places have to change together.
    const QList<double> levels = songLevels(heard, {Rate / 2 + 123, Rate / 3 + 7, Rate / 2 + 1, Rate / 4});
    // -9 - 2 - 3.01 = -14.01 dB for each track. With their own track gains they would go from
    // -13.01 down to -16.01.
    for (double level : levels)
        QVERIFY2(std::abs(level - (-9 - 2 - 3.01)) < 0.3, qPrintable(QString::number(level)));
}

void TestLoudness::quietSongIsRaised_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<bool>("measure");
    // The peak of 0.2512 leaves about 12 dB up to full scale, so the 6 dB fit.
    QTest::newRow("its peak tagged: at once") << "raise6peak.ogg" << false;
    QTest::newRow("no peak tagged: once its peak is measured") << "raise6.ogg" << true;
}

void TestLoudness::quietSongIsRaised()
{
    // A tone at -12 dBFS tagged +6 dB: its peak allows all of it.
    QFETCH(QString, song);
    QFETCH(bool, measure);
    // A folder for each row, so a peak measured in one cannot help the other.
    const QString cache = m_dir.filePath(QStringLiteral("raise-") + song);
    if (measure) {
        // Measured for its peak though untagged songs are not measured.
        MediaPlayer first(GstEngine::Output::Capture);
        first.setLoudness(settings(LoudnessMode::Auto, false, cache));
        QSignalSpy measured(first.songFacts(), &SongFactsReader::measured);
        QVERIFY(!playRow(first, {file(song)}).isEmpty());
        // Cut off by the row's end on a busy machine: asked again, as the next play does.
        if (measured.isEmpty())
            first.songFacts()->measureAhead({}, file(song));
        // wait() sees only a signal still to come, so one that has already arrived is checked for
        // first.
        QVERIFY(measured.size() > 0 || measured.wait(60000));
        QCOMPARE(measured.first().first().toByteArray(), file(song));
    }
    MediaPlayer media(GstEngine::Output::Capture);
    // A new player on the same folder: for the song without a peak tag it gets the measured peak
    // from the cache.
    media.setLoudness(settings(LoudnessMode::Auto, false, cache));
    const QList<double> levels = songLevels(playRow(media, {file(QStringLiteral("plain.ogg")), file(song)}), {Rate, Rate});
    // The untagged first song is the reference; the second must be louder by its full 6 dB.
    QVERIFY2(std::abs(levels[1] - levels[0] - 6) < 0.2,
             qPrintable(QStringLiteral("%1 and %2 dB").arg(levels[0]).arg(levels[1])));
}

void TestLoudness::embeddedCoverIsKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a JPEG") << "picture.mp3" << true;
    QTest::newRow("text told as a JPEG") << "notpicture.mp3" << false;
}

void TestLoudness::embeddedCoverIsKept()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    // A folder for each row, so the check that no cover was kept does not meet the JPEG of the
    // other row.
    const QString cache = m_dir.filePath(QStringLiteral("covers-") + name);
    MediaPlayer media(GstEngine::Output::Silent);
    media.setLoudness(settings(LoudnessMode::Auto, false, cache));
    QSignalSpy tagged(&media, &MediaComponent::tagsChanged);
    QSignalSpy ends(&media, &MediaComponent::endOfStream);
    media.setFileName(file(name));
    media.play();
    // The track number was written along with the picture, so once it is here the song's tags have
    // been read.
    QTRY_VERIFY_WITH_TIMEOUT(media.tags().contains(QStringLiteral("trackNumber")), 10000);
    QCOMPARE(media.tags().value(QStringLiteral("albumArtist")), QStringLiteral("Various"));
    QCOMPARE(media.tags().value(QStringLiteral("trackNumber")), QStringLiteral("3"));
    // Kept on a thread of its own: it comes with a later tagsChanged.
    if (kept)
        QTRY_VERIFY_WITH_TIMEOUT(media.tags().contains(QStringLiteral("artUrl")), 10000);
    // The song plays either way.
    QVERIFY(ends.wait(10000));
    // Looked up only after the song's end, so a picture wrongly accepted has had the whole song's
    // time to show up.
    const QString url = media.tags().value(QStringLiteral("artUrl"));
    QCOMPARE(!url.isEmpty(), kept);
    if (!kept) {
        // Nothing kept means either that the covers folder was not made or that it is empty; both
        // are right.
        QVERIFY(!QDir(cache).exists(QStringLiteral("covers")) || QDir(cache + QStringLiteral("/covers")).isEmpty());
        return;
    }
    const QString path = QUrl(url).toLocalFile();
    QVERIFY2(path.startsWith(cache + QStringLiteral("/covers/")), qPrintable(path));
    // Finds the format from the file's content as well, so a wrong file under a fitting name does
    // not pass.
    QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
    // Byte for byte what was embedded: the cover is stored as it came, not encoded again.
    QCOMPARE(readBytes(path), jpeg());
}

void TestLoudness::coversTooLargeAreLeftOut()
{
    const QString folder = m_dir.filePath(QStringLiteral("large"));
    QByteArray large = jpeg();
    // A valid JPEG with 16 MiB of zeros behind it, so its size is the reason to refuse it, not its
    // format.
    QVERIFY(keepEmbeddedCover(large + QByteArray(16 << 20, 0), folder).isEmpty());
    // The refusal comes before anything is written: not even the folder is made.
    QVERIFY(!QDir(folder).exists());
    // Once only, however often it comes.
    const QString once = keepEmbeddedCover(large, folder);
    QVERIFY(!once.isEmpty());
    // The same picture gives the same path again, so the songs of an album can share one file.
    QCOMPARE(keepEmbeddedCover(large, folder), once);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
