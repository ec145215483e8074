// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PlaylistModel;
typedef struct _GstElement GstElement;

// Writes a 16-bit mono PCM WAV file holding a sine tone of the given length.
bool writeWav(const QString &path, double seconds, int frequency = 440);
// The same, exactly frames samples long at rate.
bool writeWavFrames(const QString &path, int frames, int rate, int frequency = 440);

// A tone whose peak is dbfs below full scale, from frame firstFrame of it on
// (so that files cut from one tone join up).
bool writeToneWav(const QString &path, int frames, int rate, int frequency, double dbfs, int firstFrame = 0);

// A WAV whose samples count up from first, one a frame, so that a capture
// shows which frame of which song was heard (first + frames stays below 32768).
bool writeCountingWav(const QString &path, int frames, int rate, int first);

// Runs a GStreamer pipeline given as gst-launch text to its end (after
// prepare, when given, has seen it); false when it cannot be built or fails.
bool runPipeline(const QString &description, const std::function<void(GstElement *)> &prepare = {});

// Both none, or both within what a peak's 16 bits hold (a gain or a peak
// read back); says what differs when not.
bool near(std::optional<double> actual, std::optional<double> expected);

// Writes bytes to path, creating or replacing it.
bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// The lines a playlist list shows, top to bottom.
QStringList listLines(const PlaylistModel &model);

// A folder "Caf\xe9" holding an empty "Ni\xf1o.mp3", in Latin-1: bytes that
// are not UTF-8, which Qt shows with U+FFFD. Both go when this does
// (QTemporaryDir cannot remove names Qt cannot decode).
class UndecodableSong
{
public:
    explicit UndecodableSong(const QString &parent);
    ~UndecodableSong();
    bool made = false;
    QByteArray folder;
    QByteArray song;
};

// Something other than the regular file or folder the player expects,
// planted at path, with a folder of the user's beside it that must come
// out untouched. kind: "FIFO", "device" (a link to /dev/null), "folder",
// "link to a file" (the user's), "link to a folder" (the user's own),
// "dangling link" (to a name in the user's folder that is not there).
class PlantedFile
{
public:
    PlantedFile(const QString &kind, const QString &path, const QString &userFolder);
    // Empty while path is as planted and the user's folder as it was; else what changed.
    QString changed() const;
    static QStringList kinds();
    bool made = false;

private:
    QString snapshot() const;
    QString m_path;
    QString m_userFolder;
    QString m_before;
};
