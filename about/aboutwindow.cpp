// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutwindow.h"

#include "about/registry.h"
#include "about/systeminfolauncher.h"
#include "ui/appicon.h"
#include "ui/apptitle.h"
#include "ui/look.h"
#include "ui/twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {


// creditsStep needs twelve ticks to carry a row from 600 back to 600, so at 500 ms a row lasts 6
// seconds and the four rows come round in 24.
constexpr int CreditTickMs = 500;

// Wrapped text on navy, from the top left.
QLabel *navyText(QWidget *parent, const char *name, const QString &text, const QColor &back, const QColor &fore)
{
    // The colours change places here: navyText takes back before fore, while colouredLabel is
    // handed fore first. Both are QColor, so a mix-up would still compile.
    QLabel *label = colouredLabel(parent, text, fore, back, arial(false));
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// Builds the child objects in code, each owned through its Qt parent and so deleted with the
// window. Siblings created later lie on top: the credits strip starts at 1800 and covers the last
// 15 twips of the description, which ends at 1005 + 810 = 1815. Reordering the blocks changes what
// covers what.
AboutWindow::AboutWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(tr("About %1").arg(appTitle()));
    // A copy of the window's palette, kept so that the highlight and button colours used below are
    // not affected by the navy set on the background.
    const QPalette system = palette();
    const QColor highlight = system.color(QPalette::Highlight);
    const QColor highlightText = system.color(QPalette::HighlightedText);
    const QColor captionText = system.color(QPalette::HighlightedText);

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setFrameStyle(QFrame::NoFrame);
    QPalette navyPalette = m_background->palette();
    navyPalette.setColor(QPalette::Window, navy());
    m_background->setPalette(navyPalette);
    // A plain child widget does not paint its Window colour by itself; without this the navy would
    // not show.
    m_background->setAutoFillBackground(true);
    placeByTwips(m_background, 0, 0, 5655, 3495);

    // Created back to front.
    m_descriptionLabel = navyText(
        m_background, "descriptionLabel",
        tr("This is the music player that can be used to run mp3 or wav files. This is an demonstration software and "
           "if any problem  occurs it does not  matter and we are not resposponsible for any thing ."),
        navy(), captionText);
    placeByTwips(m_descriptionLabel, 1050, 1005, 3885, 810);
    m_disclaimerLabel = navyText(
        m_background, "disclaimerLabel",
        tr("Warning: Music Player is made by Tidewater Audio and comes as it is, without any warranty. "
           "You may use and share it for personal, non-commercial purposes only."),
        navy(), captionText);
    placeByTwips(m_disclaimerLabel, 255, 2625, 3870, 825);
    m_rule = new QFrame(m_background);
    m_rule->setObjectName(QStringLiteral("rule"));
    QPalette rulePalette = m_rule->palette();
    rulePalette.setColor(QPalette::Window, captionText);
    m_rule->setPalette(rulePalette);
    m_rule->setAutoFillBackground(true);
    // The thickness is one device-independent pixel, not a twips value, so the line cannot round
    // away to nothing.
    m_rule->setGeometry(0, twips(this, 2520), twips(this, 5640), 1);
    m_authorLabel = navyText(m_background, "authorLabel", tr("Music Player 1.5 by Tidewater Audio"), navy(),
                             highlightText);
    placeByTwips(m_authorLabel, 1080, 240, 3855, 255);
    m_versionLabel = navyText(m_background, "versionLabel", tr("Version 1.5 Reg."), highlight, highlightText);
    placeByTwips(m_versionLabel, 1080, 720, 2175, 255);
    m_icon = new QLabel(m_background);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setPixmap(appIcon().pixmap(32, 32));
    m_icon->setMouseTracking(true); // movement counts without a button held
    m_icon->move(twips(this, 240), twips(this, 240));
    m_icon->adjustSize(); // sized to its picture
    // QLabel has no signal for mouse movement, so the window watches the icon's events and turns
    // them into iconHovered in eventFilter.
    m_icon->installEventFilter(this);
    m_icon->setAccessibleName(appTitle());
    m_okButton = new QPushButton(tr("OK"), m_background);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    placeByTwips(m_okButton, 4245, 2625, 1260, 345);
    m_okButton->setDefault(true);
    m_systemInfoButton = new QPushButton(tr("&System Info..."), m_background);
    m_systemInfoButton->setObjectName(QStringLiteral("systemInfoButton"));
    // Push buttons in a dialog are auto-default otherwise, and this one would take over the Enter
    // key from OK on getting the focus.
    m_systemInfoButton->setAutoDefault(false);
    placeByTwips(m_systemInfoButton, 4260, 3075, 1245, 345);
    // The window's own face: the desktop's larger default would cut the caption off.
    for (QPushButton *b : {m_okButton, m_systemInfoButton})
        b->setFont(arial(false));

    // The credits strip, in the system's colours rather than the navy around it.
    QPalette plain = m_background->palette();
    plain.setColor(QPalette::Window, system.color(QPalette::Button));
    plain.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
    m_creditStrip = new QFrame(m_background);
    m_creditStrip->setObjectName(QStringLiteral("creditStrip"));
    m_creditStrip->setFrameStyle(QFrame::NoFrame);
    m_creditStrip->setPalette(plain);
    m_creditStrip->setAutoFillBackground(true);
    placeByTwips(m_creditStrip, 2400, 1800, 3135, 615);
    m_creditLabel = new QLabel(m_creditStrip);
    m_creditLabel->setObjectName(QStringLiteral("creditLabel"));
    m_creditLabel->setFont(arial(true));
    m_creditLabel->setAlignment(Qt::AlignCenter);
    // Placed relative to the strip, which also clips it. The strip is 615 high, so a top of 600
    // leaves only 15 twips of the label in view and the text seems to rise from the lower edge.
    placeByTwips(m_creditLabel, 1470, 600, 75, 210);
    m_creditLabel->setAccessibleName(tr("Credits"));

    m_creditTimer = new QTimer(this);
    m_creditTimer->setObjectName(QStringLiteral("creditTimer"));
    m_creditTimer->setInterval(CreditTickMs);
    // Runs from the start, even before the icon is touched; AboutOpener::onCreditTick drops the
    // ticks until the credits are started.
    m_creditTimer->start();

    setFixedSize(twips(this, 5730), twips(this, 3555));
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_systemInfoButton, &QPushButton::clicked, this, &AboutWindow::systemInfoRequested);
    connect(m_creditTimer, &QTimer::timeout, this, &AboutWindow::creditTick);
}

// Child widgets are deleted by the QWidget base destructor, after this body, so m_icon is still
// valid here.
AboutWindow::~AboutWindow()
{
    m_icon->removeEventFilter(this); // the icon outlives this part of the window
}

// Only reports the movement. The result comes from the base class, so the event is not swallowed
// here.
bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_icon && event->type() == QEvent::MouseMove)
        emit iconHovered();
    return QDialog::eventFilter(watched, event);
}

// The centre is that of the label's first place in the strip, 1470 + 37.5 = 1507.5 twips. The text
// must be set and the size adjusted before the move, because the move uses the new width: a label
// 80 pixels wide starts 40 to the left of the centre.
void AboutWindow::showCredit(const Credits &credits)
{
    // The label sizes itself to its text and grows both ways from its centre.
    const int centre = twips(m_creditLabel, 1470 + 75 / 2.0);
    m_creditLabel->setText(credits.caption);
    m_creditLabel->adjustSize();
    m_creditLabel->move(centre - m_creditLabel->width() / 2, twips(m_creditLabel, credits.top));
}

// The launcher holds a reference into m_registry, so m_registry must stay declared before
// m_launcher: it is then built first and destroyed last. The pointer passed in must not be null,
// as it is dereferenced here.
AboutOpener::AboutOpener(std::unique_ptr<Registry> registry)
    : m_registry(std::move(registry)), m_launcher(std::make_unique<SystemInfoLauncher>(*m_registry))
{
}

// The window has no parent to delete it, so one still open is deleted here, while the launcher its
// signal uses still exists. With no window this deletes null, which does nothing.
AboutOpener::~AboutOpener()
{
    delete m_window.data();
}

void AboutOpener::open()
{
    // The QPointer turns null by itself when the window is destroyed, which is what lets the next
    // call build a new one.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window = new AboutWindow;
    // m_creditsStarted is left as it is, so once the icon has been hovered, later windows run
    // their credits from the first tick.
    m_credits = Credits{}; // a new window starts again at "Developed By"
    connect(m_window, &AboutWindow::creditTick, this, &AboutOpener::onCreditTick);
    connect(m_window, &AboutWindow::iconHovered, this, &AboutOpener::onIconHovered);
    connect(m_window, &AboutWindow::systemInfoRequested, this, [this] { m_launcher->startSystemInfo(); });
    // Its client area opens at a fixed place on the screen, not centred.
    m_window->setGeometry(QRect(QPoint(twips(m_window, 2340), twips(m_window, 1935)), m_window->size()));
    m_window->show();
}

void AboutOpener::onIconHovered()
{
    m_creditsStarted = true;
}

// The step comes first, so the label gets the new caption and top together. The first tick that
// counts shows row 0 at 550, not at 600.
void AboutOpener::onCreditTick()
{
    if (!m_creditsStarted || !m_window)
        return;
    creditsStep(m_credits);
    m_window->showCredit(m_credits);
}
