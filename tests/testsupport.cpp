// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include "playlist/playlistmodel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes go out little-endian, as WAV wants them, whatever the order of the machine.
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

bool writeWav(const QString &path, double seconds, int frequency)
{
    // A part of a frame is dropped: 0.5 seconds is 4000 frames at this fixed rate of 8000.
    return writeWavFrames(path, int(seconds * 8000), 8000, frequency);
}

namespace {

// The WAV writers share this and differ in sample, which is called with the frame number from 0 up
// and returns that frame's value.
template<typename Sample>
bool writePcmWav(const QString &path, int frames, int rate, Sample sample)
{
    QByteArray out;
    out.append("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's head, then the samples. For 8000 frames it is 16036, in a file of 16044 bytes.
    put32(out, 36 + quint32(frames) * 2);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1);        // PCM
    put16(out, 1);        // mono
    put32(out, quint32(rate));
    put32(out, quint32(rate) * 2); // bytes per second
    put16(out, 2);        // block align
    put16(out, 16);       // bits per sample
    out.append("data");
    put32(out, quint32(frames) * 2);
    for (int i = 0; i < frames; ++i)
        put16(out, quint16(sample(i)));
    return writeBytes(path, out);
}

} // namespace

bool writeWavFrames(const QString &path, int frames, int rate, int frequency)
{
    return writePcmWav(path, frames, rate,
                       [&](int i) { return qint16(8000 * std::sin(2 * M_PI * frequency * i / rate)); });
}

bool writeToneWav(const QString &path, int frames, int rate, int frequency, double dbfs, int firstFrame)
{
    // dbfs is zero or negative: -20 gives a tenth of full scale, 3276.7, and a peak of at most
    // 3277. A value above 0 would not fit 16 bits.
    const double amplitude = 32767 * std::pow(10.0, dbfs / 20);
    return writePcmWav(path, frames, rate, [&](int i) {
        // The phase is counted from firstFrame, so a file starting at frame 4000 takes up the tone
        // where one of 4000 frames from 0 left it.
        return qint16(std::lround(amplitude * std::sin(2 * M_PI * frequency * (firstFrame + i) / rate)));
    });
}

bool writeCountingWav(const QString &path, int frames, int rate, int first)
{
    // Subtracting first from a captured value gives its frame: with first at 1000, a sample of
    // 1250 is frame 250.
    return writePcmWav(path, frames, rate, [first](int i) { return qint16(first + i); });
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure, as does a file that can't be opened.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that can't be opened and an empty one both give an empty array, so the caller can't tell
// them apart.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList listLines(const PlaylistModel &model)
{
    QStringList lines;
    for (int r = 0; r < model.rowCount(); ++r)
        lines << model.line(r);
    return lines;
}

// song is built from folder, so folder must stay declared before it in the class. Members are
// initialised in that order, whatever the order written here.
UndecodableSong::UndecodableSong(const QString &parent)
    : folder(QFile::encodeName(parent) + "/Caf\xe9"), song(folder + "/Ni\xf1o.mp3")
{
    // A folder that exists already fails too. made then stays false, and a test should look at it
    // before using the names.
    if (::mkdir(folder.constData(), 0755) != 0)
        return;
    if (FILE *f = std::fopen(song.constData(), "w")) {
        std::fclose(f);
        made = true;
    }
}

// The file goes first, since rmdir() takes an empty folder only.
UndecodableSong::~UndecodableSong()
{
    ::unlink(song.constData());
    ::rmdir(folder.constData());
}

// Blocks the calling thread until the pipeline ends, fails or has run for 30 seconds. GStreamer
// must have been initialised before.
bool runPipeline(const QString &description, const std::function<void(GstElement *)> &prepare)
{
    GError *err = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &err);
    if (!pipeline) {
        qWarning("%s", err ? err->message : "cannot build");
        g_clear_error(&err);
        return false;
    }
    // The pipeline hasn't started yet, so whatever prepare sets up is in place before the first
    // data flows.
    if (prepare)
        prepare(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // The result is null when the time runs out, which counts as failure below.
    GstMessage *msg =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    // A pipeline has to be brought back to the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

PlantedFile::PlantedFile(const QString &kind, const QString &path, const QString &userFolder)
    : m_path(path), m_userFolder(userFolder)
{
    // Both the user's folder and the parent of path must exist before anything can be planted in
    // them.
    QDir().mkpath(userFolder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeBytes(userFolder + QStringLiteral("/precious.txt"), "the user's own\n"))
        return;
    const QByteArray at = QFile::encodeName(path);
    // symlink() doesn't ask whether the target exists, which makes the dangling link possible, but
    // it fails when path is already taken.
    auto linkTo = [&](const QString &target) { return ::symlink(QFile::encodeName(target).constData(), at) == 0; };
    if (kind == QLatin1String("FIFO"))
        made = ::mkfifo(at.constData(), 0600) == 0;
    else if (kind == QLatin1String("device"))
        made = linkTo(QStringLiteral("/dev/null"));
    else if (kind == QLatin1String("folder"))
        made = QDir().mkpath(path) && writeBytes(path + QStringLiteral("/inside.txt"), "inside\n");
    else if (kind == QLatin1String("link to a file"))
        made = linkTo(userFolder + QStringLiteral("/precious.txt"));
    else if (kind == QLatin1String("link to a folder"))
        made = linkTo(userFolder);
    else if (kind == QLatin1String("dangling link"))
        made = linkTo(userFolder + QStringLiteral("/not-there"));
    // Taken after planting, so the planted thing is part of the state that changed() compares
    // with. An unknown kind gets here with made still false.
    m_before = snapshot();
}

QStringList PlantedFile::kinds()
{
    return {QStringLiteral("FIFO"), QStringLiteral("device"), QStringLiteral("folder"), QStringLiteral("link to a file"),
            QStringLiteral("link to a folder"), QStringLiteral("dangling link")};
}

QString PlantedFile::snapshot() const
{
    QString text;
    struct stat st{};
    const QByteArray at = QFile::encodeName(m_path);
    // lstat() looks at a link itself, so a link replaced by a regular file shows in the mode. The
    // size is noted for regular files and is 0 for the rest.
    if (::lstat(at.constData(), &st) == 0)
        text += QStringLiteral("%1: mode %2 size %3\n").arg(m_path).arg(st.st_mode, 0, 8).arg(S_ISREG(st.st_mode) ? st.st_size : 0);
    else
        text += m_path + QStringLiteral(": gone\n");
    char target[4096];
    // readlink() fails on what is no link, and no line is added then. It writes no closing zero,
    // so the length comes from n.
    if (const ssize_t n = ::readlink(at.constData(), target, sizeof target); n > 0)
        text += QStringLiteral("-> ") + QFile::decodeName(QByteArray(target, int(n))) + QLatin1Char('\n');
    for (const QString &folder : {m_userFolder, m_path}) {
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList entries;
        while (it.hasNext()) {
            const QString name = it.next();
            // 64 hex digits show the first 32 bytes, enough for the whole of precious.txt and
            // inside.txt. A folder can't be read this way and shows its name alone.
            entries << name + QLatin1Char(' ') + QString::fromLatin1(readBytes(name).toHex().left(64));
        }
        // The iterator promises no order, and two snapshots of the same state must be equal as
        // text.
        entries.sort();
        text += entries.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

QString PlantedFile::changed() const
{
    const QString now = snapshot();
    return now == m_before ? QString() : QStringLiteral("before:\n%1\nafter:\n%2").arg(m_before, now);
}

bool near(std::optional<double> actual, std::optional<double> expected)
{
    // The first test settles the case of one value missing, so both are there when they are
    // subtracted. 0.5 and 0.50005 pass, 0.5 and 0.5002 don't.
    if (actual.has_value() != expected.has_value() || (actual && std::abs(*actual - *expected) > 1e-4)) {
        qWarning() << "read" << (actual ? QString::number(*actual) : QStringLiteral("none")) << "expected"
                   << (expected ? QString::number(*expected) : QStringLiteral("none"));
        return false;
    }
    return true;
}
