// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include "playlist/playlistmodel.h"

#include <QFile>
#include <QtEndian>

#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    return writeWavFrames(path, int(seconds * 8000), 8000, frequency);
}

namespace {

template<typename Sample>
bool writePcmWav(const QString &path, int frames, int rate, Sample sample)
{
    QByteArray out;
    out.append("RIFF");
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
    const double amplitude = 32767 * std::pow(10.0, dbfs / 20);
    return writePcmWav(path, frames, rate, [&](int i) {
        return qint16(std::lround(amplitude * std::sin(2 * M_PI * frequency * (firstFrame + i) / rate)));
    });
}

bool writeCountingWav(const QString &path, int frames, int rate, int first)
{
    return writePcmWav(path, frames, rate, [first](int i) { return qint16(first + i); });
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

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

UndecodableSong::UndecodableSong(const QString &parent)
    : folder(QFile::encodeName(parent) + "/Caf\xe9"), song(folder + "/Ni\xf1o.mp3")
{
    if (::mkdir(folder.constData(), 0755) != 0)
        return;
    if (FILE *f = std::fopen(song.constData(), "w")) {
        std::fclose(f);
        made = true;
    }
}

UndecodableSong::~UndecodableSong()
{
    ::unlink(song.constData());
    ::rmdir(folder.constData());
}

bool runPipeline(const QString &description, const std::function<void(GstElement *)> &prepare)
{
    GError *err = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &err);
    if (!pipeline) {
        qWarning("%s", err ? err->message : "cannot build");
        g_clear_error(&err);
        return false;
    }
    if (prepare)
        prepare(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *msg =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}
