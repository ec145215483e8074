#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class OpenDialog;
class player;
class subplayer;
struct Module1;

// The commands that change the playlist: Open, Delete, Clear List, and the
// folder window. Each changes songs.ini first, then reloads the list from it.
class PlaylistCommands : public QObject
{
    Q_OBJECT
public:
    PlaylistCommands(Module1 &module, player &window);
    ~PlaylistCommands() override;

    void setDialog(std::unique_ptr<OpenDialog> dialog);

    void open_Click();
    void del_Click();
    void clrlist_Click();
    void Label2_Click();

    subplayer *folderWindow() const;
    qint16 delindex = 0;

signals:
    void message(const QString &text);

private:
    void reload();

    Module1 &m_module;
    player &m_window;
    std::unique_ptr<OpenDialog> m_dialog;
    QPointer<subplayer> m_folderWindow;
};
