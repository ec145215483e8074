#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class OpenDialog;
class PathTable;
class PlaylistStore;
class PlaylistView;

// The commands that change the playlist: Open, Delete, Clear List and adding
// a folder. Each changes songs.ini first, then has the view reload the list
// from it; a change that fails is told in message().
class PlaylistEditor : public QObject
{
    Q_OBJECT
public:
    PlaylistEditor(PlaylistView &view, PlaylistStore &store, const PathTable &songs, QObject *parent = nullptr);
    ~PlaylistEditor() override;

    void setDialog(std::unique_ptr<OpenDialog> dialog);
    // The window the Open dialog belongs to.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    // The folder last given to addFolder(), kept for the run.
    QByteArray lastFolder() const { return m_lastFolder; }

    // Asks for a song, adds it as the last entry and raises songOpened().
    void open();
    // Removes the selected entry and selects the one after it.
    void deleteSelected();
    void clearPlaylist();
    // Adds the song files directly in folder.
    void addFolder(const QByteArray &folder);
    // Files and folders from outside (the command line, a drop): each file as
    // Open adds it, each folder as the folder window's Ok does, in order;
    // what cannot be added is told in one message. With playFirst, the first
    // file added is played.
    void addPaths(const std::vector<QByteArray> &paths, bool playFirst);

signals:
    void message(const QString &text);
    // A song the user chose in Open, now the playlist's last entry, to be
    // played; an empty name when the user chose none.
    void songOpened(const QByteArray &path);

private:
    PlaylistView &m_view;
    PlaylistStore &m_store;
    const PathTable &m_songs;
    std::unique_ptr<OpenDialog> m_dialog;
    QPointer<QWidget> m_dialogParent;
    QByteArray m_lastFolder;
};
