// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/folderwindow.h"

#include "playlist/drivelist.h"
#include "playlist/folderlist.h"
#include "playlist/rawpath.h"
#include "ui/look.h"
#include "ui/twips.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// Builds the window and wires the path a choice takes: a new drive sets the folder list's folder,
// the list's changed() copies that folder's text into the hidden field, and Ok turns the field
// into the bytes sent with folderChosen(). The field stays empty until the first change, which is
// how "no folder chosen" is told.
FolderWindow::FolderWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("folderWindow"));
    setWindowTitle(tr("Select folder to add all songs in that folder"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DirIcon));
    // Lengths are in twips, 1440 to the inch: 6585 is about 4.6 inches.
    resize(twips(this, 6585), twips(this, 5070));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeByTwips(m_frame, 120, 0, 6375, 4935);
    m_pathField = new QLineEdit(m_frame);
    m_pathField->setObjectName(QStringLiteral("pathField"));
    placeByTwips(m_pathField, 720, 360, 3855, 285);
    // Created back to front: "Select Drive" lies over the lower edge of "Select Folder".
    m_folderFrame = new QGroupBox(tr("Select Folder"), m_frame);
    m_folderFrame->setObjectName(QStringLiteral("folderFrame"));
    placeByTwips(m_folderFrame, 720, 720, 3855, 2055);
    m_folderList = new FolderList(m_folderFrame);
    m_folderList->setObjectName(QStringLiteral("folderList"));
    placeByTwips(m_folderList, 120, 240, 3615, 1665);
    // Starts at 2640, while the folder group ends at 720 + 2055 = 2775, so the two overlap by 135
    // twips. Of siblings, Qt draws the one created later on top.
    m_driveFrame = new QGroupBox(tr("Select Drive"), m_frame);
    m_driveFrame->setObjectName(QStringLiteral("driveFrame"));
    placeByTwips(m_driveFrame, 720, 2640, 3855, 615);
    m_driveList = new DriveList(m_driveFrame);
    m_driveList->setObjectName(QStringLiteral("driveList"));
    placeByTwips(m_driveList, 240, 240, 3495, 315);
    m_okButton = new QPushButton(tr("Ok"), m_frame);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setFont(pointFont(QStringLiteral("Arial"), 9.75, true));
    placeByTwips(m_okButton, 4920, 1200, 735, 735);
    m_cancelButton = new QPushButton(tr("Cancel"), m_frame);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFont(pointFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    placeByTwips(m_cancelButton, 4680, 2040, 1215, 495);
    for (QPushButton *b : {m_okButton, m_cancelButton}) {
        b->setAutoDefault(false); // neither answers Enter
        b->setDefault(false);
    }

    m_driveList->setAccessibleName(tr("Drive"));
    m_pathField->setAccessibleName(tr("Folder path"));
    // Each call carries on from the second widget of the one before. Without the chain, Tab would
    // follow the order of creation.
    setTabOrder(m_folderList, m_driveList);
    setTabOrder(m_driveList, m_pathField);
    setTabOrder(m_pathField, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    // The lists start at the current folder; that is no change yet.
    m_folderList->setPath(QDir::currentPath());
    m_pathField->hide();
    m_pathField->clear();

    // Connected after the setPath() above, so that its changed() does not reach onFolderChanged()
    // and count as a choice.
    connect(m_driveList, &DriveList::changed, this, &FolderWindow::onDriveChanged);
    connect(m_folderList, &FolderList::changed, this, &FolderWindow::onFolderChanged);
    connect(m_okButton, &QPushButton::clicked, this, &FolderWindow::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    m_folderList->setFocus();
}

void FolderWindow::onDriveChanged()
{
    // On success the folder list raises changed(), and onFolderChanged() then fills the field, so
    // nothing more is to be done here.
    if (!m_folderList->setPath(QFile::encodeName(m_driveList->drive())))
        emit message(tr("The drive %1 cannot be read.").arg(m_driveList->drive()));
}

void FolderWindow::onFolderChanged()
{
    m_pathField->setText(m_folderList->path());
}

void FolderWindow::onOk()
{
    // The list keeps the folder's own bytes; the text field only its text.
    const QString text = m_pathField->text();
    // Text decoded from a name with invalid bytes cannot be turned back into the same bytes, so
    // the raw path is used whenever the field still shows the list's folder. Otherwise, as with an
    // empty field, the bytes are made from the text.
    emit folderChosen(text == m_folderList->path() ? m_folderList->rawPath() : fileSystemPath(text));
    // Comes after the signal, so directly connected receivers run while the window is still open.
    close();
}
