// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

// What a read or a change of the playlist file came to.
struct StoreResult
{
    QString file;   // the file it failed on, when one is to blame
    QString reason; // why it failed, in words for the user; empty when it worked
    bool ok() const { return reason.isEmpty(); }
    // "file: reason", for a message.
    QString error() const { return file.isEmpty() ? reason : file + QLatin1String(": ") + reason; }
};

// One change of songs.ini as it was written: the file before and after.
struct PlaylistFileChange
{
    bool existedBefore = false;
    QByteArray before;
    bool existsAfter = false;
    QByteArray after;
};

// The one owner of songs.ini in a folder: one full path per line, written
// with CR LF; read with CR LF, LF or no end on the last line. Paths are kept
// as the file system's bytes, never re-encoded.
//
// Every change writes songstemp.ini in full, flushes it to disk and renames
// it over songs.ini, so at every instant songs.ini is a complete playlist,
// old or new; songs.lock makes two programs changing it take turns. A change
// that fails leaves songs.ini as it was. A songs.ini that is no plain file,
// is too large to be a playlist or holds a line longer than any path is
// refused, never followed or changed.
class PlaylistStore
{
    Q_DECLARE_TR_FUNCTIONS(PlaylistStore)

public:
    explicit PlaylistStore(QString folder);

    QString folder() const { return m_folder; }
    QString filePath() const;
    QString tempFilePath() const;
    // Held while a change reads and rewrites the file.
    QString lockFilePath() const;
    bool exists() const;

    // At most maxLines lines into lines. A missing file is an empty playlist;
    // one that exists but cannot be read is an error.
    StoreResult read(std::vector<QByteArray> &lines, int maxLines) const;

    // Adds path as the last line, creating the file when there is none.
    // A path holding a line break cannot be one line and is refused.
    StoreResult append(const QByteArray &path);
    // Appends lines, creating the file (empty when lines is) when there is none.
    StoreResult append(const std::vector<QByteArray> &lines);
    // Removes the entry at position when its line is target; otherwise the
    // first line equal to target; otherwise no line. Rewritten either way.
    StoreResult remove(int position, const QByteArray &target);
    // Removes songs.ini; no file is fine.
    StoreResult clear();
    // Replaces songs.ini with content.
    StoreResult replace(const QByteArray &content);
    // What a rework makes of the file as it is now (current, and whether it
    // exists): the new content in next, and in keep whether the file stays
    // (false: removed). A result that is not ok refuses, and nothing is written.
    using Rework = std::function<StoreResult(const QByteArray &current, bool exists, QByteArray &next, bool &keep)>;
    // Reads, reworks and writes the file under the lock, so that nothing
    // another program wrote meanwhile is lost; what rework leaves as it was
    // is not written.
    StoreResult rework(const Rework &change);
    // Told of every change written, with the lock still held.
    void setChangeObserver(std::function<void(const PlaylistFileChange &)> observer)
    {
        m_observer = std::move(observer);
    }

    // At most maxLines lines of data; the rest is left unread.
    static std::vector<QByteArray> splitLines(const QByteArray &data, int maxLines);
    // Each line with a CR LF after it.
    static QByteArray joinLines(const std::vector<QByteArray> &lines);
    // Where the data after its first lines lines begins (its size when it has no more).
    static qsizetype linesEnd(const QByteArray &data, int lines);
    static bool hasLineBreak(const QByteArray &path);
    // What append() says of a path that holds a line break.
    static StoreResult lineBreakRefusal();

private:
    class WriteLock;
    // Where a change goes: songs.ini, or the file it links to, and the
    // temporary file beside that.
    struct WriteTarget
    {
        QByteArray file;
        QByteArray temp;
        QString shownTemp;
    };
    StoreResult readAll(QByteArray &data, bool &exists) const;
    // With the lock held: the temporary file written and flushed in full,
    // then renamed over the target and the folder flushed.
    StoreResult write(const QByteArray &before, bool existed, const QByteArray &content);
    void tell(bool existed, const QByteArray &before, bool exists, const QByteArray &after) const;
    WriteTarget writeTarget() const;
    StoreResult writeTemp(const WriteTarget &target, const QByteArray &content);
    StoreResult commit(const WriteTarget &target);

    QString m_folder;
    std::function<void(const PlaylistFileChange &)> m_observer;
};
