// SPDX-License-Identifier: GPL-3.0-or-later
// Songs in a row as the listener hears them. Every song is cut from one
// continuous 440 Hz tone, so a player with no gap plays one unbroken tone.
//   gapbench [gaps]  three WAVs, and two MP3s (from lame, with its gapless
//                    information), each list started by a double-click on its
//                    first entry in the real window and panel: through the
//                    capturing clocked sink, and through a PulseAudio null
//                    sink of the bench's own, recorded from its monitor with
//                    parec. Prints the length heard, every silence over 1 ms,
//                    and the largest step between two samples at each join
//                    (and in all) beside the tone's own.
//   gapbench memory  1000 one-frame WAVs through the media panel, each
//                    following the one before as the controller has them
//                    follow: resident memory after the first 100 changes and
//                    after 1000 more. memory-restarts: the same with each
//                    song started anew at the end of the one before.
//   gapbench jump    through PulseAudio: the silence when a song that plays is
//                    cut and another started (an intro jump, a double-click).
// The PulseAudio parts need pulseaudio, pulseaudio-utils and
// gstreamer1.0-pulseaudio; the MP3s need lame.
#include "app/mainwindow.h"
#include "app/player.h"
#include "bench/residentmemory.h"
#include "playback/mediaplayer.h"
#include "playback/playbackcontroller.h"
#include "playlist/playlistsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Rate = 44100;
constexpr int Frequency = 440;
constexpr double Amplitude = 8000;
// A sample this close to zero is silence; the tone passes it in under a sample.
constexpr int SilenceLevel = 40;

double toneStep()
{
    return Amplitude * 2 * M_PI * Frequency / Rate;
}

qint16 toneSample(qint64 i)
{
    return qint16(std::lround(Amplitude * std::sin(2 * M_PI * Frequency * double(i) / Rate)));
}

// Samples [from, from + frames) of the one tone, as a 16-bit mono WAV.
bool writeTonePart(const QString &path, qint64 from, qint64 frames)
{
    QByteArray out;
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    put32(quint32(36 + frames * 2));
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(Rate);
    put32(Rate * 2);
    put16(2);
    put16(16);
    out.append("data");
    put32(quint32(frames * 2));
    for (qint64 i = from; i < from + frames; ++i)
        put16(quint16(toneSample(i)));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

QVector<qint16> samples(const QByteArray &pcm)
{
    QVector<qint16> out(pcm.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    return out;
}

// What was heard from the first sound to sample end: its length, each
// silence over 1 ms, the largest step near each join and in all.
void report(const char *what, const QVector<qint16> &s, qint64 end, const QList<qint64> &joins)
{
    qint64 first = 0;
    while (first < s.size() && std::abs(s[first]) <= SilenceLevel)
        ++first;
    if (end < 0) {
        // The whole recording, but for its last 10 ms: the player is cut off there.
        end = s.size();
        while (end > first && std::abs(s[end - 1]) <= SilenceLevel)
            --end;
        end = qMax(first, end - Rate / 100);
    } else {
        end = qMin<qint64>(first + end, s.size());
    }
    std::printf("%s: %.3f s heard from the first sound\n", what, double(end - first) / Rate);
    int silences = 0;
    const qint64 oneMs = Rate / 1000;
    for (qint64 i = first; i < end;) {
        qint64 j = i;
        while (j < end && std::abs(s[j]) <= SilenceLevel)
            ++j;
        if (j - i > oneMs && j < end) { // the end of the recording is no gap
            std::printf("  silence of %.1f ms at %.3f s\n", double(j - i) * 1000 / Rate, double(i - first) / Rate);
            ++silences;
        }
        i = j + 1;
    }
    if (!silences)
        std::printf("  no silence over 1 ms\n");
    qint64 at = 0;
    auto largestStep = [&s, &at](qint64 from, qint64 to) {
        int step = 0;
        for (qint64 i = qMax<qint64>(from, 1); i < qMin<qint64>(to, s.size()); ++i)
            if (std::abs(int(s[i]) - int(s[i - 1])) > step) {
                step = std::abs(int(s[i]) - int(s[i - 1]));
                at = i;
            }
        return step;
    };
    for (qint64 join : joins)
        std::printf("  largest step at the join at %.3f s: %d\n", double(join) / Rate,
                    largestStep(first + join - Rate / 100, first + join + Rate / 100));
    // Past the first 10 ms: a new stream's start may be clipped mid-wave by the sound server.
    const int step = largestStep(first + Rate / 100, end);
    std::printf("  largest step in all: %d at %.3f s (the tone's own: %.0f)\n", step, double(at - first) / Rate,
                toneStep());
}

// The songs of one list, the lengths of its parts in samples.
struct Album
{
    QStringList files;
    QList<qint64> frames;
};

bool lameAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty();
}

Album makeAlbum(const QString &dir, const QString &kind, bool leader)
{
    Album album;
    qint64 at = 0;
    QList<qint64> parts;
    if (leader)
        parts << Rate;
    parts << (kind == QLatin1String("mp3") ? QList<qint64>{2 * Rate, 2 * Rate} : QList<qint64>{2 * Rate, 2 * Rate, 2 * Rate});
    for (int i = 0; i < parts.size(); ++i) {
        const bool mp3 = kind == QLatin1String("mp3") && !(leader && i == 0);
        const QString wav = QDir(dir).filePath(QStringLiteral("%1-%2.wav").arg(kind).arg(i));
        if (!writeTonePart(wav, at, parts[i]))
            qFatal("cannot write %s", qPrintable(wav));
        at += parts[i];
        QString song = wav;
        if (mp3) {
            song = QDir(dir).filePath(QStringLiteral("%1-%2.mp3").arg(kind).arg(i));
            if (QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                                            QStringLiteral("192"), wav, song})
                != 0)
                qFatal("lame failed");
        }
        album.files << song;
        album.frames << parts[i];
    }
    return album;
}

bool writeSongsIni(const QString &dir, const QStringList &files)
{
    QFile list(QDir(dir).filePath(QStringLiteral("songs.ini")));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (const QString &f : files)
        list.write(QFile::encodeName(f) + "\r\n");
    return true;
}

// In this process: the window and the panel play the list in dir from a
// double-click on its first entry, for the given time; with Capture, the
// samples it played go to stdout.
int playChild(const QString &dir, GstEngine::Output output, int ms, int jumpAtMs)
{
    auto *media = new MediaPlayer(output);
    Player player(std::unique_ptr<MediaComponent>(media), dir);
    MainWindow window(player);
    window.show();
    QTimer::singleShot(300, [&] {
        window.session()->selectRow(0);
        window.playback()->startSong(PlaybackController::Caller::DoubleClick);
    });
    if (jumpAtMs > 0)
        QTimer::singleShot(300 + jumpAtMs, [&] {
            window.session()->selectRow(1);
            window.playback()->startSong(PlaybackController::Caller::Intro);
        });
    QTimer::singleShot(300 + ms, [&] {
        const QByteArray pcm = media->engine().captured();
        std::fwrite(pcm.constData(), 1, size_t(pcm.size()), stdout);
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

// A PulseAudio server of the bench's own with a null sink, and a recording
// of its monitor.
class NullSink
{
public:
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
            std::printf("PulseAudio parts skipped: apt-get install pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio\n");
            return false;
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(m_env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=rec"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix")});
        for (int i = 0; i < 100 && !QFile::exists(m_dir.filePath(QStringLiteral("pulse/native"))); ++i)
            QThread::msleep(50);
        return QFile::exists(m_dir.filePath(QStringLiteral("pulse/native")));
    }
    ~NullSink()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    QProcessEnvironment environment() const { return m_env; }

    // Plays the list in dir in a child process, recorded whole.
    QVector<qint16> record(const QString &dir, int ms, int jumpAtMs = 0)
    {
        QProcess rec;
        rec.setProcessEnvironment(m_env);
        rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("rec.monitor"), QStringLiteral("--raw"),
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        rec.waitForStarted();
        QThread::msleep(300);
        QProcess child;
        child.setProcessEnvironment(m_env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), dir, QStringLiteral("auto"),
                                                              QString::number(ms), QString::number(jumpAtMs)});
        QByteArray pcm;
        while (!child.waitForFinished(50))
            pcm += rec.readAllStandardOutput();
        QThread::msleep(200);
        pcm += rec.readAllStandardOutput();
        rec.terminate();
        rec.waitForFinished();
        pcm += rec.readAllStandardOutput();
        return samples(pcm);
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_server;
};

QVector<qint16> captureChild(const QString &dir, int ms)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), dir, QStringLiteral("capture"), QString::number(ms), QStringLiteral("0")});
    if (!child.waitForFinished(60000))
        qFatal("the player never finished");
    return samples(child.readAllStandardOutput());
}

QList<qint64> joinsOf(const QList<qint64> &frames)
{
    QList<qint64> joins;
    qint64 at = 0;
    for (int i = 0; i + 1 < frames.size(); ++i)
        joins << (at += frames[i]);
    return joins;
}

int gaps()
{
    QStringList kinds{QStringLiteral("wav")};
    if (lameAvailable())
        kinds << QStringLiteral("mp3");
    else
        std::printf("MP3 parts skipped: apt-get install lame\n");
    NullSink pulse;
    const bool withPulse = pulse.start();
    for (const QString &kind : std::as_const(kinds)) {
        QTemporaryDir dir;
        // The silent sink keeps every sample: the list's length exactly.
        Album album = makeAlbum(dir.path(), kind, false);
        writeSongsIni(dir.path(), album.files);
        qint64 total = 0;
        for (qint64 f : album.frames)
            total += f;
        const QVector<qint16> captured = captureChild(dir.path(), int(total * 1000 / Rate) + 500);
        std::printf("\n%s, capturing sink: the songs hold %.3f s\n", qPrintable(kind), double(total) / Rate);
        report("  heard", captured, total, joinsOf(album.frames));
        if (!withPulse)
            continue;
        // Through the sound server: after a leader, which a new stream may clip.
        QTemporaryDir pulseDir;
        album = makeAlbum(pulseDir.path(), kind, true);
        writeSongsIni(pulseDir.path(), album.files);
        qint64 withLeader = 0;
        for (qint64 f : album.frames)
            withLeader += f;
        const QVector<qint16> recorded = pulse.record(pulseDir.path(), int(withLeader * 1000 / Rate) + 1500);
        // From the first sound to the end of the recording: the list wraps
        // to its first entry, so a player with no gap sounds on to the end.
        std::printf("%s, PulseAudio null sink (after a %.1f s leader):\n", qPrintable(kind),
                    double(album.frames.first()) / Rate);
        report("  heard", recorded, -1, {});
    }
    return 0;
}

int jump()
{
    NullSink pulse;
    if (!pulse.start())
        return 1;
    QTemporaryDir dir;
    const Album album = makeAlbum(dir.path(), QStringLiteral("wav"), true);
    writeSongsIni(dir.path(), album.files);
    // A 3 s song cut 1.5 s in, as an intro jump does.
    const QVector<qint16> recorded = pulse.record(dir.path(), 3000, 1500);
    qint64 first = 0;
    while (first < recorded.size() && std::abs(recorded[first]) <= SilenceLevel)
        ++first;
    qint64 longest = 0;
    for (qint64 i = first; i < recorded.size();) {
        qint64 j = i;
        while (j < recorded.size() && std::abs(recorded[j]) <= SilenceLevel)
            ++j;
        if (j < recorded.size())
            longest = qMax(longest, j - i);
        i = j + 1;
    }
    std::printf("jump_silence: %.1f ms (the longest silence between two sounds)\n", double(longest) * 1000 / Rate);
    return 0;
}

int memory(bool gapless)
{
    QTemporaryDir dir;
    const int songs = 1000;
    QList<QByteArray> files;
    for (int i = 0; i < songs; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1.wav").arg(i));
        if (!writeTonePart(path, 0, 1))
            return 1;
        files << QFile::encodeName(path);
    }
    MediaPlayer media(GstEngine::Output::Silent);
    int changes = 0;
    int index = 0;
    double atStart = 0;
    const int warm = 100, measured = 1000;
    int restarts = 0;
    // A fresh start names its songs anew; a change with no gap keeps what stays.
    SongSequence named;
    auto upcoming = [&] {
        const SongSequence next = gapless ? SongSequence{{files[(index + 1) % songs], (index + 1) % songs},
                                                         {files[(index + 2) % songs], (index + 2) % songs}}
                                          : SongSequence{};
        named = revisedSequence(named, next);
        return named;
    };
    auto changed = [&] {
        index = (index + 1) % songs;
        if (++changes == warm)
            atStart = rssMiB();
        if (changes == warm + measured)
            QCoreApplication::quit();
    };
    // As the controller has it: an end starts the next, a change with no gap renames what follows.
    QObject::connect(&media, &MediaComponent::endOfStream, [&] {
        ++restarts;
        changed();
        media.setFileName(files[index]);
        media.play();
        named.clear();
        media.setUpcoming(upcoming());
    });
    QObject::connect(&media, &MediaComponent::nextStarted, [&] {
        changed();
        if (!named.isEmpty())
            named.removeFirst();
        media.setUpcoming(upcoming());
    });
    media.setFileName(files[0]);
    media.play();
    media.setUpcoming(upcoming());
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();
    const double atEnd = rssMiB();
    std::printf("rss_after_%d_changes: %.1f MiB\n", warm, atStart);
    std::printf("rss_after_%d_more: %.1f MiB (%+.2f kB a song; %.1f s)\n", measured, atEnd,
                (atEnd - atStart) * 1024 / measured, clock.elapsed() / 1000.0);
    std::printf("  %d of the %d changes with no gap, %d through an end and a new start\n", changes - restarts,
                changes, restarts);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 6 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        const QByteArray output = argv[3];
        return playChild(QString::fromLocal8Bit(argv[2]),
                         output == "auto" ? GstEngine::Output::Automatic : GstEngine::Output::Capture,
                         QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt());
    }
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("gaps");
    if (mode == "memory" || mode == "memory-restarts") {
        QApplication app(argc, argv);
        return memory(mode == "memory");
    }
    QCoreApplication app(argc, argv);
    if (mode == "gaps")
        return gaps();
    if (mode == "jump")
        return jump();
    std::fprintf(stderr, "usage: gapbench [gaps|memory|memory-restarts|jump]\n");
    return 2;
}
