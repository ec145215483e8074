#pragma once

#include <QPointer>
#include <QWidget>

class DriveList;
class FolderList;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class player;
struct Module1;

// The folder window: pick a drive and a folder, and Ok adds every song file
// directly in that folder to the playlist. The folder added is the folder
// list's current folder at its last change, not one merely highlighted.
class subplayer : public QWidget
{
    Q_OBJECT
public:
    subplayer(Module1 &module, player *mainWindow, const QString &programFolder);

    void driv_Change();
    void dir_Change();
    void Command1_Click();
    void Command2_Click();

    QFrame *fram;
    QLineEdit *Text1;
    QGroupBox *fm1;
    FolderList *dir;
    QGroupBox *fm2;
    DriveList *driv;
    QPushButton *Command1;
    QPushButton *Command2;

signals:
    // Something went wrong; the text says what.
    void message(const QString &text);

private:
    void showMessage(const QString &text);

    Module1 &m_module;
    QPointer<player> m_main;
    QString m_programFolder;
};
