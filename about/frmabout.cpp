/*
 * Shows a modeless About window with a line of scrolling credits and a button that starts a system
 * information program. AboutWindow only lays out the widgets and owns the timer; frmAbout makes
 * the window on demand and reaches into its members to connect the timer and button and to filter
 * the icon's events. Moving the mouse over the icon sets flag, and from then on timer ticks
 * advance credits and redraw the label. flag outlives the window, while credits start afresh with
 * each new one.
 */
#include "about/frmabout.h"

#include "about/registry.h"
#include "about/sysinfolauncher.h"
#include "app/appicon.h"
#include "app/apptitle.h"
#include "app/look.h"
#include "app/twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// A constant is needed besides the function because the constructor has a local palette called
// navy, which hides the function from there on.
const QColor Navy = navy();

const QString Description = QStringLiteral(
    "This is the music player that can be used to run mp3 or wav files. This is an demonstration software and if "
    "any problem  occurs it does not  matter and we are not resposponsible for any thing .");

// The order here is back, then fore; both are QColor, so swapped arguments would compile and give
// text in the wrong colour.
QLabel *colouredLabel(QWidget *parent, const QString &text, const QColor &back, const QColor &fore)
{
    auto *label = new QLabel(text, parent);
    label->setFont(arial(false));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, fore);
    label->setPalette(pal);
    // Makes the label paint its Window colour; otherwise the back colour in the palette would have
    // no effect.
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

// The widgets belong to the window through their Qt parents and go when it does. Siblings made
// later are drawn over earlier ones, so Frame2 covers the 15 twips where lblDescription (down to
// 1815) reaches past its top at 1800.
AboutWindow::AboutWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Positions are relative to the widget's parent, so those of Label2 count from the corner of
    // Frame2 and the others from Frame1 or the window.
    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(twips(this, left), twips(this, top), twips(this, width), twips(this, height));
    };
    const QPalette system = palette();
    const QColor highlight = system.color(QPalette::Highlight);
    const QColor highlightText = system.color(QPalette::HighlightedText);
    const QColor captionText = system.color(QPalette::HighlightedText);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::NoFrame);
    QPalette navy = Frame1->palette();
    navy.setColor(QPalette::Window, Navy);
    Frame1->setPalette(navy);
    Frame1->setAutoFillBackground(true);
    place(Frame1, 0, 0, 5655, 3495);

    // Created back to front.
    lblDescription = colouredLabel(Frame1, Description, Navy, captionText);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    place(lblDescription, 1050, 1005, 3885, 810);
    lblDisclaimer = colouredLabel(
        Frame1,
        QStringLiteral("Warning: Music Player is made by Tidewater Audio and comes as it is, without any warranty. "
                       "You may use and share it for personal, non-commercial purposes only."),
        Navy, captionText);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    place(lblDisclaimer, 255, 2625, 3870, 825);
    Line1 = new QFrame(Frame1);
    Line1->setObjectName(QStringLiteral("Line1"));
    QPalette linePal = Line1->palette();
    linePal.setColor(QPalette::Window, captionText);
    Line1->setPalette(linePal);
    Line1->setAutoFillBackground(true);
    // The height of 1 is in pixels while the other sizes are converted from twips, so the line
    // stays thin at any scale.
    Line1->setGeometry(0, twips(this, 2520), twips(this, 5640), 1);
    Label1 = colouredLabel(Frame1, QStringLiteral("Music Player 1.5 by Tidewater Audio"), Navy, highlightText);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 1080, 240, 3855, 255);
    Label3 = colouredLabel(Frame1, QStringLiteral("Version 1.5 Reg."), highlight, highlightText);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, 1080, 720, 2175, 255);
    picIcon = new QLabel(Frame1);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(appIcon().pixmap(32, 32));
    picIcon->setMouseTracking(true); // movement counts without a button held
    picIcon->move(twips(this, 240), twips(this, 240));
    picIcon->adjustSize(); // sized to its picture
    cmdOK = new QPushButton(QStringLiteral("OK"), Frame1);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    place(cmdOK, 4245, 2625, 1260, 345);
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), Frame1);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Keeps Enter with cmdOK: an auto-default button would become the dialog's default while it
    // has the focus.
    cmdSysInfo->setAutoDefault(false);
    place(cmdSysInfo, 4260, 3075, 1245, 345);
    // The window's own face: the desktop's larger default would cut the caption off.
    for (QPushButton *b : {cmdOK, cmdSysInfo})
        b->setFont(arial(false));

    // The credits strip, in the system's colours rather than the navy around it.
    QPalette plain = Frame1->palette();
    plain.setColor(QPalette::Window, system.color(QPalette::Button));
    plain.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
    Frame2 = new QFrame(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameStyle(QFrame::NoFrame);
    Frame2->setPalette(plain);
    Frame2->setAutoFillBackground(true);
    place(Frame2, 2400, 1800, 3135, 615);
    Label2 = new QLabel(Frame2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(arial(true));
    Label2->setAlignment(Qt::AlignCenter);
    // Starts 15 twips above the lower edge of Frame2, which is 615 high and clips it; each step
    // then lifts the label further into view.
    place(Label2, 1470, 600, 75, 210);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    // Ticks from the moment the window is built; Timer1_Timer ignores them while flag is 0.
    Timer1->start();

    setFixedSize(twips(this, 5730), twips(this, 3555));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
}

// m_launcher refers to the object m_registry owns, so the members must keep their order of
// declaration. A null registry is not allowed, since it is dereferenced here.
frmAbout::frmAbout(std::unique_ptr<Registry> registry)
    : m_registry(std::move(registry)), m_launcher(std::make_unique<SysInfoLauncher>(*m_registry))
{
}

// Nothing else owns a window that is still open, since it is created without a parent. Deleting it
// here also ends its timer before the launcher and registry go.
frmAbout::~frmAbout()
{
    delete m_window.data();
}

void frmAbout::open()
{
    // Closing destroys the window and the QPointer then reads null, so this branch is taken only
    // while a window object still exists.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window = new AboutWindow;
    // Must follow the assignment of m_window, which Form_Load uses, and come before the timer is
    // connected, so that the first tick works on fresh credits.
    Form_Load();
    connect(m_window->Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);
    connect(m_window->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    m_window->picIcon->installEventFilter(this);
    // Its client area opens at a fixed place on the screen, not centred.
    m_window->setGeometry(QRect(QPoint(twips(m_window, 2340), twips(m_window, 1935)), m_window->size()));
    m_window->show();
}

void frmAbout::Form_Load()
{
    m_window->setWindowTitle(QStringLiteral("About ") + appTitle());
    credits = Credits{}; // a new window starts again at "Developed By"
}

// Sees the events of picIcon before the label does. m_window is tested first because picIcon is
// reached through it, and the base class result lets the event go on to the label.
bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && watched == m_window->picIcon && event->type() == QEvent::MouseMove)
        picIcon_MouseMove();
    return QObject::eventFilter(watched, event);
}

// Any value but 0 counts as started, and nothing here sets it back, so one movement is enough for
// later windows too.
void frmAbout::picIcon_MouseMove()
{
    flag = -1;
}

// Steps before drawing, so the first tick after the start shows row 0 at 550 twips, not 600.
void frmAbout::Timer1_Timer()
{
    if (!flag || !m_window)
        return;
    creditsStep(credits);
    showCredit();
}

// Needs a window; Timer1_Timer checks for one before calling. The width is read after adjustSize,
// so a caption 100 pixels wide begins 50 left of the centre.
void frmAbout::showCredit()
{
    QLabel *label = m_window->Label2;
    // The label sizes itself to its text and grows both ways from its centre.
    const int centre = twips(label, 1470 + 75 / 2.0);
    label->setText(credits.caption);
    label->adjustSize();
    label->move(centre - label->width() / 2, twips(label, credits.top));
}

void frmAbout::StartSysInfo()
{
    m_launcher->StartSysInfo();
}
