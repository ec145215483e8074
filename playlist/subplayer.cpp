/*
 * Builds a folder-picking window at fixed positions and turns a confirmed choice into songs on the
 * playlist. A drive change moves the folder list, a folder change copies its path into a hidden
 * text box, and Ok reads that box, hands the folder to the module, runs the scan and has the main
 * window refresh. The box must therefore follow every change the folder list reports. Failures of
 * the drive and of the scan both go through showMessage().
 */
#include "playlist/subplayer.h"

#include "app/look.h"
#include "app/module1.h"
#include "app/player.h"
#include "app/twips.h"
#include "playlist/addfoldersongs.h"
#include "playlist/drivelist.h"
#include "playlist/folderlist.h"
#include "playlist/rawpath.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// The null parent makes this a window of its own. The module is held by reference, so it must
// outlive the window; the main window may go first, as its pointer then turns null.
subplayer::subplayer(Module1 &module, player *mainWindow, const QString &programFolder)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint),
      m_module(module), m_main(mainWindow), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("subplayer"));
    setWindowTitle(QStringLiteral("Select folder to add all songs in that folder"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DirIcon));
    resize(twips(this, 6585), twips(this, 5070));
    // Positions are in twips and count from the parent's corner, so what lies in a group box is
    // placed relative to that box.
    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twips(this, left), twips(this, top), twips(this, width), twips(this, height));
    };

    fram = new QFrame(this);
    fram->setObjectName(QStringLiteral("fram"));
    fram->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(fram, 120, 0, 6375, 4935);
    Text1 = new QLineEdit(fram);
    Text1->setObjectName(QStringLiteral("Text1"));
    place(Text1, 720, 360, 3855, 285);
    // Created back to front: "Select Drive" lies over the lower edge of "Select Folder".
    fm1 = new QGroupBox(QStringLiteral("Select Folder"), fram);
    fm1->setObjectName(QStringLiteral("fm1"));
    place(fm1, 720, 720, 3855, 2055);
    dir = new FolderList(fm1);
    dir->setObjectName(QStringLiteral("dir"));
    place(dir, 120, 240, 3615, 1665);
    fm2 = new QGroupBox(QStringLiteral("Select Drive"), fram);
    fm2->setObjectName(QStringLiteral("fm2"));
    // The folder box ends at 720 + 2055 = 2775 twips and this one starts at 2640, an overlap of
    // 135.
    place(fm2, 720, 2640, 3855, 615);
    driv = new DriveList(fm2);
    driv->setObjectName(QStringLiteral("driv"));
    place(driv, 240, 240, 3495, 315);
    Command1 = new QPushButton(QStringLiteral("Ok"), fram);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(pointFont(QStringLiteral("Arial"), 9.75, true));
    place(Command1, 4920, 1200, 735, 735);
    Command2 = new QPushButton(QStringLiteral("Cancel"), fram);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFont(pointFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    place(Command2, 4680, 2040, 1215, 495);
    for (QPushButton *b : {Command1, Command2}) {
        b->setAutoDefault(false); // neither answers Enter
        b->setDefault(false);
    }

    setTabOrder(dir, driv);
    setTabOrder(driv, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);

    // The lists start at the current folder; that is no change yet.
    dir->setPath(QDir::currentPath());
    // Stays empty until dir_Change() first runs: setPath() above comes before the connections, so
    // the starting folder is not copied here.
    Text1->hide();
    Text1->clear();

    connect(driv, &DriveList::changed, this, &subplayer::driv_Change);
    connect(dir, &FolderList::changed, this, &subplayer::dir_Change);
    connect(Command1, &QPushButton::clicked, this, &subplayer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &subplayer::Command2_Click);
    dir->setFocus();
}

void subplayer::driv_Change()
{
    if (!dir->setPath(QFile::encodeName(driv->drive())))
        showMessage(tr("The drive %1 cannot be read.").arg(driv->drive()));
}

void subplayer::dir_Change()
{
    // Keeps the text equal to dir->path(), the test by which Command1_Click() chooses the raw
    // bytes.
    Text1->setText(dir->path());
}

void subplayer::Command1_Click()
{
    // The list keeps the folder's own bytes; the text box only its text.
    m_module.folderpath = Text1->text() == dir->path() ? dir->rawPath() : fileSystemPath(Text1->text());
    // The folder is no argument here but travels in m_module, so folderpath must be set before
    // this call.
    const FolderScan scan = AddFolderSongs(m_module, m_programFolder);
    if (m_main) {
        // Clearing has to precede Form_Load(). Without a main window the scan still runs, but no
        // list is refreshed.
        if (scan.clearList)
            m_main->clearList();
        m_main->Form_Load();
    }
    if (!scan.error.isEmpty())
        showMessage(scan.error);
    // Reached after a failed scan too, so the window closes either way.
    close();
}

void subplayer::Command2_Click()
{
    close();
}

void subplayer::showMessage(const QString &text)
{
    emit message(text);
    // Owned by the main window when it is open; otherwise a window of its
    // own, so it outlives this one (which closes after Ok) and stays readable.
    showMessageBox(m_main && m_main->isVisible() ? static_cast<QWidget *>(m_main.data()) : nullptr, text);
}
