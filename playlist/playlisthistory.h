// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/playliststore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

// Every change of the playlist for the run, to be undone and redone. A step
// is what one command wrote to songs.ini (all its writes together), kept as
// the bytes it changed, before and after, between the lines it left alone:
// a Delete costs one line, a Clear List the list once. Undo and Redo are
// written like any change, through the store's rework, and only over the
// file as the step left it: a file that another program changed since is
// left alone.
class PlaylistHistory : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Open,
        AddFolder,
        Delete,
        ClearList,
        Drop,
        AddSongs,
        Move,
        SortByTitle,
        SortByArtist,
        SortByAlbum,
        SortByTrackNumber,
        SortByFileName,
        SortByPath,
        Reverse,
        Shuffle,
        RemoveDuplicates,
        RemoveMissing,
    };

    // Steps kept: at least MinSteps, more while they fit in MaxBytes, never
    // more than MaxSteps.
    static constexpr int MinSteps = 100;
    static constexpr int MaxSteps = 500;
    static constexpr qint64 MaxBytes = 64 << 20;

    // selection tells the list's selected row, kept with each step.
    explicit PlaylistHistory(std::function<int()> selection, QObject *parent = nullptr);
    ~PlaylistHistory() override;

    // Groups the changes written while it lives into one step of kind; an
    // inner one joins the outer.
    class Step
    {
    public:
        Step(PlaylistHistory &history, Kind kind);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        PlaylistHistory &m_history;
    };

    // What the store wrote; a change outside any step is not kept.
    void record(const PlaylistFileChange &change);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < int(m_steps.size()); }
    // "Undo Delete", "Redo Sort by Title"; "Undo" alone when there is none.
    QString undoText() const;
    QString redoText() const;
    static QString kindName(Kind kind);

    // Undoes the last step (redoes the next) in store; select is the row to
    // select after the reload. Not ok, with why, when the file is not as
    // the step left it or cannot be written; the history stays as it was.
    StoreResult undo(PlaylistStore &store, int *select);
    StoreResult redo(PlaylistStore &store, int *select);

    int stepCount() const { return int(m_steps.size()); }
    // What the kept steps hold, in bytes.
    qint64 bytes() const { return m_bytes; }

signals:
    void changed();

private:
    struct Side
    {
        bool exists = false;
        QByteArray middle; // what lies between the common start and end
        bool packed = false;
        qsizetype size = 0;
        quint64 hash[2] = {0, 0};
    };
    struct Kept
    {
        Kind kind = Kind::Open;
        qsizetype prefix = 0;
        qsizetype suffix = 0;
        Side before;
        Side after;
        int selectedBefore = -1;
        int selectedAfter = -1;
        qint64 bytes() const;
    };
    void begin(Kind kind);
    void end();
    StoreResult apply(PlaylistStore &store, const Kept &step, bool back);
    void keep(Kept step);

    std::function<int()> m_selection;
    std::deque<Kept> m_steps;
    int m_done = 0; // steps applied; those after it can be redone
    qint64 m_bytes = 0;
    int m_depth = 0;
    bool m_applying = false;
    // The step being written.
    Kind m_kind = Kind::Open;
    bool m_changed = false;
    PlaylistFileChange m_open;
    int m_selectedBefore = -1;
};
