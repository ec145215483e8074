#include "app/player.h"

#include "about/frmabout.h"
#include "about/sysinfostandin.h"
#include "app/appicon.h"
#include "app/look.h"
#include "app/module1.h"
#include "app/panelfold.h"
#include "app/twips.h"
#include "playback/mediacomponent.h"
#include "playback/playbackcontrol.h"
#include "playlist/playlistcommands.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistmodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

const QColor Navy = navy();

// The main window's outer size as the fold sees it.
class PlayerFrame : public WindowFrame
{
public:
    explicit PlayerFrame(QWidget &w) : m_w(w) {}
    double twipsPerPixel() const override { return pixelsToTwips(&m_w, 1); }
    int outerHeight() const override { return m_w.frameGeometry().height(); }
    void setOuterHeight(int pixels) override
    {
        m_w.setFixedHeight(qMax(0, pixels - (m_w.frameGeometry().height() - m_w.height())));
    }
    void setOuterWidth(int pixels) override
    {
        m_w.setFixedWidth(qMax(0, pixels - (m_w.frameGeometry().width() - m_w.width())));
    }
    void repaintNow() override { m_w.repaint(); }

private:
    QWidget &m_w;
};

QFrame *etchedFrame(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(arial(true));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

player::player(Module1 &module, MediaComponent *component, const QString &folder, QWidget *parent)
    : QMainWindow(parent), mp(component), m_module(module), m_folder(folder),
      m_exit([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("player"));
    setWindowTitle(QStringLiteral("Music Player"));
    setWindowIcon(appIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildControls();
    buildMenus();
    setFixedSize(sizeHint());
    // The laid-out size holds from here; folding may make the client smaller.
    centralWidget()->setMinimumSize(0, 0);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    Timer2->start();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->start();

    m_playback = new PlaybackControl(module, *this);
    connect(m_playback, &PlaybackControl::message, this, &player::showMessage);
    m_commands = new PlaylistCommands(module, *this);
    connect(m_commands, &PlaylistCommands::message, this, &player::showMessage);
    connect(this, &player::Label2_Click, m_commands, &PlaylistCommands::Label2_Click);
    connect(this, &player::Label1_Click, this, &player::foldPanel);
    connect(this, &player::plist_Click, this, &player::unfoldPanel);
    for (QLabel *label : {Label1, plist, Label2})
        label->installEventFilter(this);

    Form_Load();
}

player::~player() = default;

void player::buildControls()
{
    auto *client = new QWidget(this);
    client->setMinimumSize(twips(this, 4770), twips(this, 4485));
    client->resize(client->minimumSize());
    setCentralWidget(client);
    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twips(this, left), twips(this, top), twips(this, width), twips(this, height));
    };

    // Created back to front: a later sibling lies in front of an earlier one.
    Frame1 = etchedFrame(client, "Frame1");
    place(Frame1, 0, 0, 4695, 1335);
    Frame2 = etchedFrame(client, "Frame2");
    place(Frame2, 0, 1320, 4695, 2535);
    Frame3 = etchedFrame(client, "Frame3");
    place(Frame3, 0, 3960, 4695, 495);

    mp->setParent(Frame1);
    mp->setObjectName(QStringLiteral("mp"));
    place(mp, 120, 240, 4455, 855);
    plist = captionLabel(Frame1, "plist", QStringLiteral("Show Playlist"), Navy);
    place(plist, 1440, 840, 1095, 210);
    Label1 = captionLabel(Frame1, "Label1", QStringLiteral("Close Playlist"), palette().color(QPalette::Highlight));
    place(Label1, 1440, 840, 1215, 210);
    Label2 = captionLabel(Frame1, "Label2", QStringLiteral("&Add"), palette().color(QPalette::Highlight));
    place(Label2, 2760, 840, 330, 210);
    Line1 = new QFrame(Frame1);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameStyle(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    QPalette linePal = Line1->palette();
    linePal.setColor(QPalette::Window, linePal.color(QPalette::WindowText));
    Line1->setPalette(linePal);
    Line1->setGeometry(twips(this, 2640), twips(this, 720), 1, twips(this, 480));

    slistModel = new PlaylistModel(this);
    slist = new QListView(Frame2);
    slist->setObjectName(QStringLiteral("slist"));
    slist->setModel(slistModel);
    slist->setSelectionMode(QAbstractItemView::SingleSelection);
    slist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    slist->setUniformItemSizes(true); // keeps a 10001-entry layout cheap
    slist->setFont(arial(false));
    slist->setPalette(navyTextPalette(slist->palette()));
    place(slist, 120, 240, 4455, 2160);
    Label2->setBuddy(slist);

    capt = captionLabel(Frame3, "capt", QString(), Navy);
    capt->setTextFormat(Qt::PlainText);
    place(capt, 120, 120, 4455, 255);

    setTabOrder(mp, slist);
}

QAction *player::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

void player::buildMenus()
{
    QMenuBar *bar = menuBar();
    file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("file"));
    open = addItem(file, "open", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    del = addItem(file, "del", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    blank = file->addSeparator();
    blank->setObjectName(QStringLiteral("blank"));
    clrlist = addItem(file, "clrlist", QStringLiteral("Clear List"), QKeySequence(Qt::CTRL | Qt::Key_C));
    stop = addItem(file, "stop", QStringLiteral("&Stop"), QKeySequence(Qt::CTRL | Qt::Key_S));
    rep = addItem(file, "rep", QStringLiteral("&Repeat"), QKeySequence(Qt::CTRL | Qt::Key_R));
    rep->setCheckable(true);

    options = bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("options"));
    ipay = addItem(options, "ipay", QStringLiteral("&Intro Play"), QKeySequence(Qt::CTRL | Qt::Key_I));
    ipay->setCheckable(true);
    rplay = addItem(options, "rplay", QStringLiteral("&Random Play"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    rplay->setCheckable(true);

    aboutus = bar->addMenu(QStringLiteral("About&Us"));
    aboutus->setObjectName(QStringLiteral("aboutus"));
    hlp = addItem(aboutus, "hlp", QStringLiteral("Help"), QKeySequence(Qt::Key_F1)); // has no action
    abtplay = addItem(aboutus, "abtplay", QStringLiteral("About Player"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    ext = addItem(aboutus, "ext", QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Y));

    // A command on the bar itself: one click runs it, no menu opens.
    ex = bar->addAction(QStringLiteral("E&xit"));
    ex->setObjectName(QStringLiteral("ex"));

    connect(abtplay, &QAction::triggered, this, &player::abtplay_Click);
    connect(ext, &QAction::triggered, this, &player::exitProgram);
    connect(ex, &QAction::triggered, this, &player::exitProgram);
}

void player::Form_Load()
{
    plist->hide();
    Label1->show();
    QString error;
    slistModel->append(PlaylistFile::load(m_folder, m_module.songs, &error));
    clrlist->setEnabled(slistModel->rowCount() > 0);
    if (!error.isEmpty())
        showMessage(tr("The playlist %1 cannot be read: %2").arg(PlaylistFile::path(m_folder), error));
}

int player::selectedPosition() const
{
    const QModelIndexList rows = slist->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void player::selectPosition(int p)
{
    const QModelIndex index = slistModel->index(p, 0);
    if (!index.isValid()) {
        slist->selectionModel()->clearSelection();
        return;
    }
    slist->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    slist->scrollTo(index);
}

void player::clearList()
{
    slistModel->clear();
}

void player::centreOnScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void player::abtplay_Click()
{
    if (!m_about)
        m_about = std::make_unique<frmAbout>(std::make_unique<SysInfoStandIn>());
    m_about->open();
}

void player::foldPanel()
{
    PlayerFrame frame(*this);
    setPanelWidth(frame);
    plist->show();
    Label1->hide();
    foldHeight(frame);
}

void player::unfoldPanel()
{
    PlayerFrame frame(*this);
    setPanelWidth(frame);
    unfoldHeight(frame);
    Label1->show(); // plist stays shown behind it
}

void player::exitProgram()
{
    mp->stop();
    QApplication::closeAllWindows();
    m_exit();
}

void player::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    Timer2->stop();
    mp->stop();
    QMainWindow::closeEvent(event);
}

bool player::eventFilter(QObject *watched, QEvent *event)
{
    // A label's click: the left button let go over the label it went down on.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (label == Label1)
                emit Label1_Click();
            else if (label == plist)
                emit plist_Click();
            else if (label == Label2)
                emit Label2_Click();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void player::showMessage(const QString &text)
{
    showMessageBox(this, text);
}
