// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/mediapanel.h"

#include "playback/panelclock.h"
#include "ui/twips.h"
#include "playlist/songtitle.h"
#include "playlist/streamurl.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

enum class Glyph { Play, Pause, Stop };

// The buttons' pictures, drawn here as the window icon is: the style's own
// would search the icon theme and load image plugins before the window shows.
QIcon drawnIcon(Glyph glyph, const QColor &colour)
{
    // The shapes are laid out on a grid of 16 units and scaled by u: at 32 pixels u is 2, and the
    // tip of the Play triangle lies at (26, 16).
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const double u = size / 16.0;
        switch (glyph) {
        case Glyph::Play:
            p.drawPolygon(QPolygonF{QPointF(4 * u, 2.5 * u), QPointF(13 * u, 8 * u), QPointF(4 * u, 13.5 * u)});
            break;
        case Glyph::Pause:
            p.drawRect(QRectF(4 * u, 3 * u, 3 * u, 10 * u));
            p.drawRect(QRectF(9 * u, 3 * u, 3 * u, 10 * u));
            break;
        case Glyph::Stop:
            p.drawRect(QRectF(3.5 * u, 3.5 * u, 9 * u, 9 * u));
            break;
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The seek bar counts tenths of a second.
constexpr qint64 SeekUnitMs = 100;

const QString FailureStyle = QStringLiteral("color: #b00000;");
const QString InfoStyle = QStringLiteral("color: palette(window-text);");

// Whether text fits width in at most two wrapped lines.
bool fitsTwoLines(const QFontMetrics &fm, int width, const QString &text)
{
    // The area is far taller than any notice needs, so the height measured is that of the wrapped
    // text. The width is checked too, because a single word wider than the area cannot be wrapped.
    const QRect area(0, 0, width, 10000);
    const QRect r = fm.boundingRect(area, Qt::TextWordWrap, text);
    return r.height() <= fm.boundingRect(area, Qt::TextWordWrap, QStringLiteral("x\nx")).height() && r.width() <= width;
}

} // namespace

MediaPanel::MediaPanel(MediaComponent &media, QWidget *parent)
    : QWidget(parent),
      m_media(media),
      m_shown(media.status()),
      m_playPause(new QToolButton(this)),
      m_stop(new QToolButton(this)),
      m_seek(new QSlider(Qt::Horizontal, this)),
      m_time(new QLabel(this)),
      m_message(new QLabel(this)),
      m_status(new QLabel(this)),
      m_volume(new QSlider(Qt::Horizontal, this))
{
    // The face is built before its signals are connected, so giving the volume slider its first
    // value does not send that value back to the media.
    buildFace();
    connectFace();
    connectMedia();
    // Woken when the shown time or the handle's pixel changes, not by a poll.
    m_refresh.setSingleShot(true);
    // A coarse timer may fire some percent early or late, which would show as uneven seconds.
    m_refresh.setTimerType(Qt::PreciseTimer);
    connect(&m_refresh, &QTimer::timeout, this, &MediaPanel::refreshTime);
}

void MediaPanel::buildFace()
{
    setFocusPolicy(Qt::TabFocus);
    m_playPause->setObjectName(QStringLiteral("playPause"));
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_seek->setObjectName(QStringLiteral("seek"));
    m_time->setObjectName(QStringLiteral("time"));
    m_playPause->setIcon(drawnIcon(Glyph::Play, palette().color(QPalette::ButtonText)));
    m_playPause->setToolTip(tr("Play"));
    m_playPause->setAutoRaise(true);
    m_stop->setIcon(drawnIcon(Glyph::Stop, palette().color(QPalette::ButtonText)));
    m_stop->setToolTip(tr("Stop"));
    m_stop->setAutoRaise(true);
    m_seek->setToolTip(tr("Position"));
    m_seek->setEnabled(false);
    // Neither slider takes the focus, so the arrow keys stay with the panel and handleKey() gives
    // them their meaning.
    m_seek->setFocusPolicy(Qt::NoFocus);
    m_volume->setRange(0, 100);
    m_volume->setValue(m_media.volume());
    m_volume->setToolTip(tr("Volume"));
    m_volume->setFocusPolicy(Qt::NoFocus);
    // Names for assistive technology; the panel itself takes the keys (keyPressEvent).
    setAccessibleName(tr("Media player"));
    setAccessibleDescription(tr("Space plays or pauses, Left and Right seek, Up and Down set the volume"));
    m_playPause->setAccessibleName(tr("Play"));
    m_stop->setAccessibleName(tr("Stop"));
    m_seek->setAccessibleName(tr("Position"));
    m_volume->setAccessibleName(tr("Volume"));
    m_volume->setAccessibleDescription(tr("in percent"));
    // A label's text is what is read; the description says what it is.
    m_time->setAccessibleDescription(tr("Time"));
    m_status->setAccessibleDescription(tr("Status"));
    m_message->setAccessibleDescription(tr("Message"));
    m_time->setText(clockText(0) + QStringLiteral(" / ") + clockText(0));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_message->setObjectName(QStringLiteral("notice"));
    m_message->setWordWrap(true);
    // Song names and error texts may contain characters that look like markup; they are shown as
    // they are.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->hide();
    m_status->setObjectName(QStringLiteral("status"));
    m_noticeHold.setSingleShot(true);
    m_noticeHold.setInterval(NoticeMs);
    // When the hold runs out with the media stopped, the notice stays, so the reason a song failed
    // can still be read. While something plays or is paused, the seek bar comes back.
    connect(&m_noticeHold, &QTimer::timeout, this, [this] {
        if (m_media.state() != Playback::State::Stopped)
            hideNotice();
    });
    setStatusText(tr("Stopped"));
    for (QLabel *label : {m_time, m_message, m_status}) {
        QFont f = label->font();
        f.setPointSizeF(7.5);
        label->setFont(f);
    }
}

void MediaPanel::connectFace()
{
    connect(m_playPause, &QToolButton::clicked, this, &MediaPanel::togglePlayPause);
    m_playPause->installEventFilter(this);
    m_stop->installEventFilter(this);
    connect(m_stop, &QToolButton::clicked, this, [this] {
        hideNotice();
        m_media.stop();
    });
    // The slider counts in SeekUnitMs, so releasing it at 125 seeks to 12500 ms.
    connect(m_seek, &QSlider::sliderReleased, this, [this] { seek(qint64(m_seek->value()) * SeekUnitMs); });
    // A click on the groove or a key moves the position at once.
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        // A drag is left to sliderReleased, so it seeks once and not at each pixel. For the other
        // actions sliderPosition() already holds the new place, while value() is not updated until
        // after this signal.
        if (action != QAbstractSlider::SliderMove)
            seek(qint64(m_seek->sliderPosition()) * SeekUnitMs);
    });
    // The volume is connected both ways, here and in connectMedia(). It does not go round in
    // circles, because QSlider emits valueChanged only when the value differs.
    connect(m_volume, &QSlider::valueChanged, &m_media, &MediaComponent::setVolume);
}

void MediaPanel::connectMedia()
{
    connect(&m_media, &MediaComponent::stateChanged, this, &MediaPanel::onStateChanged);
    connect(&m_media, &MediaComponent::durationChanged, this, &MediaPanel::refreshTime);
    connect(&m_media, &MediaComponent::seeked, this, &MediaPanel::refreshTime);
    connect(&m_media, &MediaComponent::volumeChanged, m_volume, &QSlider::setValue);
    connect(&m_media, &MediaComponent::statusChanged, this, &MediaPanel::showStatus);
}

// Compares the status last shown with the present one and updates only what changed. A failure is
// handled after a new song, so its notice replaces the list entry shown just before.
void MediaPanel::showStatus()
{
    // m_shown must be renewed first: showPlayingStatus() and refreshTime() read it further down.
    const PlaybackStatus before = std::exchange(m_shown, m_media.status());
    const PlaybackStatus &now = m_shown;
    if (now.begun != before.begun) {
        if (now.inList())
            showListEntry(now);
        m_status->setToolTip(isStreamUrl(now.song) ? withoutUserInfo(QString::fromLatin1(now.song))
                                                   : displayText(now.song));
        if (!now.inList())
            refreshTime();
    }
    // A failure already shown is not raised again when some other part of the status changes; a
    // different title with the same reason is.
    if (!now.failure.isEmpty() && (now.failure != before.failure || now.failedTitle != before.failedTitle))
        showFailure(now.failure, now.failedTitle);
    if (now.silent && !before.silent) {
        showPlayingStatus();
        // A failure still within its hold time is not covered by this milder notice.
        if (!m_noticeHold.isActive() || !m_noticeIsFailure)
            showNotice(tr("No sound output: playing silently"), false);
    } else if ((now.buffering != before.buffering || now.reconnecting != before.reconnecting)
               && m_media.state() == Playback::State::Playing) {
        showPlayingStatus();
    } else if (!now.silent && before.silent && now.begun == before.begun) {
        // The output is back for the song that plays.
        if (m_media.state() == Playback::State::Playing)
            showPlayingStatus();
        if (!m_noticeIsFailure)
            hideNotice();
    }
}

MediaPanel::~MediaPanel()
{
    // The buttons outlive this part of the panel.
    m_playPause->removeEventFilter(this);
    m_stop->removeEventFilter(this);
}

void MediaPanel::togglePlayPause()
{
    hideNotice(); // read and answered
    if (m_media.state() == Playback::State::Playing)
        m_media.pause();
    else
        m_media.play(); // resumes what plays, whatever name was set since

}

// Returning true keeps the key from the button. Keys that handleKey() does not know, such as Tab,
// go on to it as usual.
bool MediaPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The buttons would take the arrows to move the focus; here they seek and
    // set the volume, as on the panel itself. Space stays the button's own.
    if (event->type() == QEvent::KeyPress && (watched == m_playPause || watched == m_stop)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space && handleKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MediaPanel::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event); // keys the panel does not use go on to the window
}

// Returns whether the key belongs to the panel. Left and Right count as used even when the media
// is stopped and nothing is sought, so they do not go on to the window.
bool MediaPanel::handleKey(QKeyEvent *event)
{
    // As in common desktop players.
    switch (event->key()) {
    case Qt::Key_Space:
        togglePlayPause();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_media.state() != Playback::State::Stopped) {
            const qint64 step = event->key() == Qt::Key_Left ? -SeekStepMs : SeekStepMs;
            const qint64 length = m_media.duration();
            // The target is held at 0 at the start, and at the end only when the length is known:
            // a duration of 0 means unknown, and limiting to it would send each seek back to the
            // beginning.
            qint64 to = qMax<qint64>(0, m_media.currentPosition() + step);
            if (length > 0)
                to = qMin(to, length);
            seek(to);
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Plus:
        // May go past 100 here; setVolume() brings it back into 0 to 100.
        setVolume(m_media.volume() + VolumeStepPercent);
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
        setVolume(m_media.volume() - VolumeStepPercent);
        break;
    default:
        return false;
    }
    return true;
}

void MediaPanel::showListEntry(const PlaybackStatus &entry)
{
    // Which song of the list plays, on show as it starts, unless the reason
    // the one before failed is still there to be read.
    if (!(m_noticeHold.isActive() && m_noticeIsFailure))
        showNotice(tr("%1 (%2 of %3 in %4)")
                       .arg(displayText(songTitle(entry.song)))
                       .arg(entry.listEntry)
                       .arg(entry.listCount)
                       .arg(displayText(songTitle(entry.list))),
                   false);
}

void MediaPanel::showFailure(const QString &text, const QString &title)
{
    // Set before showNotice(), whose fitNotice() looks for this name in the text to shorten it.
    m_failedName = title;
    showNotice(text, true);
    setStatusText(tr("Error"));
}

void MediaPanel::seek(qint64 ms)
{
    m_media.seek(ms);
    refreshTime();
}

void MediaPanel::setVolume(int percent)
{
    m_media.setVolume(qBound(0, percent, 100));
}

// Gives the full notice, not the shortened text on the label. isHidden() tells only whether the
// label itself was hidden, so the answer is right even while the window is not on screen.
QString MediaPanel::message() const
{
    return m_message->isHidden() ? QString() : m_notice;
}

// The state of the playback, even while showActivity() has another text on the label.
QString MediaPanel::status() const
{
    return m_stateText;
}

void MediaPanel::showNote(const QString &text)
{
    showNotice(text, false);
}

// The notice and the seek bar share one place, so showing one hides the other. The full text goes
// into the tooltip, since the label may hold a shortened one.
void MediaPanel::showNotice(const QString &text, bool failure)
{
    m_notice = text;
    m_noticeIsFailure = failure;
    // Without a failed title, fitNotice() can only cut the end of the text.
    if (!failure)
        m_failedName.clear();
    m_message->setStyleSheet(failure ? FailureStyle : InfoStyle);
    m_message->setToolTip(text);
    fitNotice();
    m_seek->hide();
    m_message->show();
    // Starting a running timer begins its time anew, so a second notice gets its full time as
    // well.
    m_noticeHold.start();
}

// m_notice keeps its text; message() reports it as gone because the label is hidden.
void MediaPanel::hideNotice()
{
    m_noticeHold.stop();
    m_message->hide();
    m_seek->show();
}

// Tries the whole text first, then the text with the failed title shortened, and last cuts the end
// off. It starts from m_notice each time, so a panel made wider shows the full text again.
void MediaPanel::fitNotice()
{
    // Two lines over the seek bar; a long name gives way before the reason does.
    const QFontMetrics fm(m_message->font());
    const int width = m_message->width();
    QString shown = m_notice;
    // A label with no width yet takes the text whole; layoutFace() calls this again once the width
    // is set.
    if (width > 0 && !fitsTwoLines(fm, width, shown)) {
        const qsizetype at = m_failedName.isEmpty() ? -1 : m_notice.indexOf(m_failedName);
        if (at >= 0) {
            // The title loses about one character per round until the notice fits. Eliding in the
            // middle keeps the beginning and the end of the name.
            for (int w = fm.horizontalAdvance(m_failedName); w > 0; w -= fm.averageCharWidth()) {
                shown = m_notice.left(at) + fm.elidedText(m_failedName, Qt::ElideMiddle, w)
                        + m_notice.mid(at + m_failedName.size());
                if (fitsTwoLines(fm, width, shown))
                    break;
            }
        }
        // Two lines' worth of text, less two average characters for the room that wrapping wastes:
        // at a width of 200 and characters of 6 that is 388 pixels.
        if (!fitsTwoLines(fm, width, shown))
            shown = fm.elidedText(shown, Qt::ElideRight, 2 * width - 2 * fm.averageCharWidth());
    }
    m_message->setText(shown);
}

// Reconnecting goes before buffering, and buffering before the lack of sound. A negative buffering
// value means none is going on, while 0 is shown as "Buffering 0 %".
void MediaPanel::showPlayingStatus()
{
    if (m_shown.reconnecting)
        setStatusText(tr("Reconnecting…"));
    else if (m_shown.buffering >= 0)
        setStatusText(tr("Buffering %1 %").arg(m_shown.buffering));
    else
        setStatusText(m_shown.silent ? tr("No sound") : tr("Playing"));
}

void MediaPanel::onStateChanged(Playback::State state)
{
    const bool playing = state == Playback::State::Playing;
    m_playPause->setIcon(drawnIcon(playing ? Glyph::Pause : Glyph::Play, palette().color(QPalette::ButtonText)));
    m_playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
    m_playPause->setAccessibleName(m_playPause->toolTip());
    // With nothing playing there is no position to move.
    m_seek->setEnabled(state != Playback::State::Stopped);
    switch (state) {
    case Playback::State::Playing:
        showPlayingStatus();
        // A notice stays readable for a while after the next song starts.
        if (!m_noticeHold.isActive())
            hideNotice();
        break;
    case Playback::State::Paused:
        setStatusText(tr("Paused"));
        // The position stands still, so no wake-up is needed. refreshTime() starts the timer again
        // only while playing.
        m_refresh.stop();
        break;
    case Playback::State::Stopped:
        setStatusText(tr("Stopped"));
        m_refresh.stop();
        break;
    }
    // Comes after the timer was stopped: it draws the time once for the new state and, when
    // playing, sets the first wake-up.
    refreshTime();
}

// Draws the time and the handle from the media's present values and, while playing, sets the timer
// for the next visible change. Each wake-up thus arranges the one after it, and calls in between
// only move it.
void MediaPanel::refreshTime()
{
    // The face shows seconds.
    const qint64 lengthMs = m_media.duration();
    const qint64 posMs = m_media.currentPosition();
    const double length = double(lengthMs) / MsPerSecond;
    const double pos = double(posMs) / MsPerSecond;
    // A stream has no length: only its elapsed time is shown.
    const bool stream = isStreamUrl(m_shown.song) && lengthMs <= 0;
    m_time->setText(stream ? clockText(pos) : clockText(pos) + QStringLiteral(" / ") + clockText(length));
    const QString spoken = stream ? clockText(pos) : tr("%1 of %2").arg(clockText(pos), clockText(length));
    // Most wake-ups may move just the handle, so the spoken text is left alone until it differs.
    if (m_seek->accessibleDescription() != spoken)
        m_seek->setAccessibleDescription(spoken);
    // While the user holds the handle it is not pulled back to the playing position; the time
    // label still goes on.
    if (!m_seek->isSliderDown()) {
        // A song of 215000 ms gives a range of 0 to 2150. With an unknown length the range is 0 to
        // 0 and the handle stays at the left.
        m_seek->setRange(0, int(lengthMs / SeekUnitMs));
        m_seek->setValue(int(posMs / SeekUnitMs));
    }
    if (m_media.state() == Playback::State::Playing) {
        // The pixels the handle can travel: the slider's width less the handle's own length.
        const int track = m_seek->width() - m_seek->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, m_seek);
        m_refresh.start(msUntilVisibleChange(pos, length, track));
    }
}

void MediaPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFace();
}

// The seek bar and the notice get the same rectangle, between the buttons and the time. Widths
// that depend on the panel stop at 0, so a very narrow panel never yields a negative one.
void MediaPanel::layoutFace()
{
    const int w = width();
    const int button = twips(this, 360);
    const int row = twips(this, 420);
    const int timeWidth = twips(this, 1140);
    m_playPause->setGeometry(0, 0, button, row);
    m_stop->setGeometry(button, 0, button, row);
    const int seekLeft = 2 * button + twips(this, 60);
    m_seek->setGeometry(seekLeft, 0, qMax(0, w - seekLeft - timeWidth), row);
    m_message->setGeometry(seekLeft, 0, qMax(0, w - seekLeft - timeWidth), row);
    // Must follow the notice's new geometry, because the text is fitted to the label's width.
    fitNotice();
    m_time->setGeometry(w - timeWidth, 0, timeWidth, row);
    // Lower corners only: the middle of the lower part belongs to what lies in front.
    const int lowerTop = twips(this, 540);
    m_status->setGeometry(twips(this, 60), lowerTop, twips(this, 1200), twips(this, 270));
    const int volumeLeft = twips(this, 3060);
    m_volume->setGeometry(volumeLeft, lowerTop, qMax(0, w - volumeLeft - twips(this, 60)), twips(this, 270));
}

// The state is remembered even while an activity covers it, so the label is up to date when the
// activity ends.
void MediaPanel::setStatusText(const QString &text)
{
    m_stateText = text;
    m_status->setText(m_activity.isEmpty() ? text : m_activity);
}

// An empty text ends the activity and brings back the latest state: if playback was paused
// meanwhile, "Paused" appears.
void MediaPanel::showActivity(const QString &text)
{
    m_activity = text;
    m_status->setText(text.isEmpty() ? m_stateText : text);
}
