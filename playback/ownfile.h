// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file or folder the player keeps for itself (its settings, the loudness
// cache, the covers), opened only as what it must be: a regular file or a
// real folder, never through a link, never waiting on a FIFO or a device.
// What is found instead is left alone and said in problem(), for the
// caller to log once. The descriptor closes with the object.
class OwnFile
{
public:
    enum class Found { Opened, Missing, Refused };

    OwnFile() = default;
    OwnFile(OwnFile &&other) noexcept;
    OwnFile &operator=(OwnFile &&other) noexcept;
    OwnFile(const OwnFile &) = delete;
    OwnFile &operator=(const OwnFile &) = delete;
    ~OwnFile();

    // name in folder (a descriptor, or AT_FDCWD for a path), as a regular
    // file of at most maxBytes; flags as open(2)'s (O_RDONLY, O_WRONLY |
    // O_APPEND | O_CREAT, ...); made with mode 0600 when O_CREAT says so.
    static OwnFile open(int folder, const QByteArray &name, int flags, qint64 maxBytes);
    static OwnFile open(const QString &path, int flags, qint64 maxBytes);
    // A real folder at path (made, parents included, when make says so);
    // path's own last part is never followed when it is a link.
    static OwnFile folder(const QString &path, bool make);
    // The folder name in folder, made when make says so.
    static OwnFile folder(int folder, const QByteArray &name, bool make);

    Found found() const { return m_found; }
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }
    // What was there instead of what should be; empty unless Refused.
    const QString &problem() const { return m_problem; }

    // All of it, at most the bound it was opened with; false on a read error.
    bool readAll(QByteArray *bytes) const;

    // Writes bytes as name in folder: into a new file renamed over it, so a
    // reader sees the old or the new, whole. Refused (false, and why in
    // problem) when name is there and is no regular file.
    static bool replace(int folder, const QByteArray &name, const QByteArray &bytes, QString *problem);
    // All of bytes to fd, going on after a signal; false when that fails.
    static bool writeAll(int fd, const QByteArray &bytes);
    // Whether name in folder is missing or a regular file (not followed
    // when it is a link); else why not in problem.
    static bool mayWrite(int folder, const QByteArray &name, QString *problem);

private:
    int m_fd = -1;
    Found m_found = Found::Missing;
    qint64 m_size = 0;
    qint64 m_maxBytes = 0;
    QString m_problem;
};
