// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class OpenDialog;
class PlaylistSession;
struct StoreResult;
struct StreamUrl;

// The commands that change the playlist: Open, Delete, Clear List and adding
// a folder. Each changes songs.ini first, then has the session reload the
// list from it; a change that fails is told in message(), unless the reload
// failed too: the session's loaded() tells of that file once.
class PlaylistEditor : public QObject
{
    Q_OBJECT
public:
    explicit PlaylistEditor(PlaylistSession &session, QObject *parent = nullptr);
    ~PlaylistEditor() override;

    void setDialog(std::unique_ptr<OpenDialog> dialog);
    // The window the Open dialog belongs to.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    // The folder last given to addFolder(), kept for the run.
    QByteArray lastFolder() const { return m_lastFolder; }

    // Asks for a song, adds it as the last entry and raises songOpened().
    void open();
    // Adds the station at the URL text as the last entry and raises
    // songOpened(), as open() does for a song; a text that is no station's
    // URL adds nothing and is returned refused, for the caller to tell.
    StreamUrl openLocation(const QString &text);
    // Removes the selected entry and selects the one after it.
    void deleteSelected();
    void clearPlaylist();
    // Adds the song files directly in folder.
    void addFolder(const QByteArray &folder);
    // Files, folders and stream URLs from outside (the command line, a drop,
    // the session bus): each file as Open adds it, each folder's songs as the
    // folder window's Ok adds them, each URL as openLocation() does, the
    // entries of a .pls or .xspf in its place, in order, at the end of the
    // list; what cannot be
    // added (missing, no plain file, a name too long or refused by the
    // playlist file) is told in one message. Returns the row of the first
    // entry added, or -1 when none was; plays nothing.
    int addPaths(const std::vector<QByteArray> &paths);
    // The same, with the row each path was added at (a folder's first song),
    // or -1 for a path that added nothing.
    std::vector<int> addPathsAt(const std::vector<QByteArray> &paths);

    // The last change of the playlist undone, or the last undone made again,
    // with the selection it had; said in message() when songs.ini was
    // changed by another program since.
    void undo();
    void redo();

signals:
    void message(const QString &text);
    // A song the user chose in Open, now the playlist's last entry, to be
    // played; an empty name when the user chose none.
    void songOpened(const QByteArray &path);

private:
    struct Adding;
    // One path of addPathsAt(), the i-th: a file waits in the batch, a folder goes in at once.
    void addPath(size_t i, const std::vector<QByteArray> &paths, Adding &adding);
    void addStream(size_t i, const QByteArray &text, Adding &adding);
    void addForeignList(size_t i, const QByteArray &path, Adding &adding);
    // Reloads the list; tells what failed unless the reload told of it.
    void reloadAndReport(bool clearFirst, const QString &failure);
    void stepThroughHistory(bool back);

    PlaylistSession &m_session;
    std::unique_ptr<OpenDialog> m_dialog;
    QPointer<QWidget> m_dialogParent;
    QByteArray m_lastFolder;
};
