// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

typedef struct _GError GError;

// A song's file, opened by the player itself and read by GStreamer through
// its descriptor. What is no plain file at the moment it is opened (a name
// swapped for a pipe, a device or a folder after any check) is refused
// there and never read, so no thread can block on it. Move only; closes
// the file when it goes.
class SongFile
{
public:
    SongFile() = default;
    SongFile(SongFile &&other) noexcept;
    SongFile &operator=(SongFile &&other) noexcept;
    SongFile(const SongFile &) = delete;
    SongFile &operator=(const SongFile &) = delete;
    ~SongFile();

    // The file at path (raw bytes, never re-encoded), open; when it cannot be
    // played, not open, with the reason in words for the user in reason.
    static SongFile open(const QByteArray &path, QString *reason);

    bool isOpen() const { return m_fd >= 0; }
    // What GStreamer opens it by: this open file, never its name again.
    QByteArray uri() const;
    // Its descriptor, to read its tags with (-1 when not open).
    int fd() const { return m_fd; }

private:
    explicit SongFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// What a pipeline error means for the song, in words for the user.
QString describeFailure(const GError *err);

// The words for a file that holds no sound the player can play.
QString notAudio();
// The words for a file that cannot be read, by the player or by its song worker.
QString cannotBeRead();
