// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include "ui/apptitle.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Holds the shared colours, fonts and message box of the windows. Relative luminance feeds
// contrastRatio(), and both readableOn() and navyTextPalette() test its result against
// ReadableContrast before they change a colour. The label helpers put a font and two colours on a
// label through its palette. showMessageBox() first looks for a box already open for the same
// owner and adds to it, and builds a new one only when there is none.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Body text needs at least this against its background (WCAG AA).
constexpr double ReadableContrast = 4.5;

} // namespace

// The order of the colours does not matter. White on black gives 1.05 / 0.05 = 21, and two equal
// colours give 1.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &fore, const QColor &back)
{
    if (contrastRatio(fore, back) >= ReadableContrast)
        return fore;
    // White on a back of luminance L has contrast 1.05 / (L + 0.05), black has (L + 0.05) / 0.05.
    // They meet near L = 0.179, so this picks the direction with more contrast to gain.
    const bool lighter = luminance(back) < 0.18; // nearer black than white, by contrast
    const QColor hsl = fore.toHsl();
    // Stops at the first step that can be read, to stay near the given colour. From lightness 0.4,
    // step 50 gives 0.7 going lighter and 0.2 going darker.
    for (int step = 1; step <= 100; ++step) {
        const double l = lighter ? hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 100.0
                                 : hsl.lightnessF() * (1.0 - step / 100.0);
        const QColor c = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l);
        if (contrastRatio(c, back) >= ReadableContrast)
            return c;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QPalette navyTextPalette(QPalette palette)
{
    palette.setColor(QPalette::Text, navy());
    // Each group has its own base colour, so one may turn white while another keeps the theme's.
    // The alternate base changes along with it, or every other row would stay dark under navy
    // text.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (contrastRatio(navy(), palette.color(group, QPalette::Base)) < ReadableContrast) {
            palette.setColor(group, QPalette::Base, Qt::white);
            palette.setColor(group, QPalette::AlternateBase, QColor(240, 240, 240));
        }
    }
    return palette;
}

QFont pointFont(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QLabel *colouredLabel(QWidget *parent, const QString &text, const QColor &fore, const QColor &back, const QFont &font)
{
    return colourLabel(new QLabel(text, parent), fore, back, font);
}

QLabel *colourLabel(QLabel *label, const QColor &fore, const QColor &back, const QFont &font)
{
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::Window, back);
    label->setPalette(pal);
    // Without this the label would not paint its Window colour, and back would not show.
    label->setAutoFillBackground(true);
    return label;
}

namespace {

// Of the messages joined in one box, how many are shown; the rest are counted.
constexpr int MaxMessagesShown = 8;
constexpr qsizetype MaxLinesShown = 16;
const char *const MessageBoxName = "messageBox";

// The box that stands on its own, when one is up.
QPointer<QMessageBox> &ownerlessBox()
{
    // Becomes null when the box is deleted, so the next message opens a new one.
    static QPointer<QMessageBox> box;
    return box;
}

// Looks at direct children only, so a box that belongs to a widget inside owner is not taken for
// owner's own.
QMessageBox *openMessageBox(QWidget *owner)
{
    if (!owner)
        return ownerlessBox();
    return owner->findChild<QMessageBox *>(QLatin1String(MessageBoxName), Qt::FindDirectChildrenOnly);
}

} // namespace

void showMessageBox(QWidget *owner, const QString &text)
{
    // One box at a time: a message that comes while one is up joins it, so
    // that boxes never stack and one Return or Escape closes them all.
    if (QMessageBox *box = openMessageBox(owner)) {
        // The messages and the count live on the box itself and vanish with it.
        QStringList shown = box->property("messages").toStringList();
        int more = box->property("more").toInt();
        // A text already shown is dropped. One that was merely counted is not in the list, so its
        // repeat is counted again.
        if (shown.contains(text))
            return;
        // Counts the lines of the messages, not the blank lines put between them. With 14 lines
        // shown, a message of two lines still fits and one of three is counted instead.
        const qsizetype lines = shown.join(QLatin1Char('\n')).count(QLatin1Char('\n')) + 1;
        if (shown.size() < MaxMessagesShown && lines + text.count(QLatin1Char('\n')) + 1 <= MaxLinesShown)
            shown << text;
        else
            ++more;
        box->setProperty("messages", shown);
        box->setProperty("more", more);
        QString all = shown.join(QStringLiteral("\n\n"));
        if (more > 0)
            all += QObject::tr("\n\n(and %n more)", nullptr, more);
        box->setText(all);
        return;
    }
    // The first message is shown whole, whatever its length; the limits apply to those that join
    // it.
    auto *box = new QMessageBox(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, owner);
    box->setObjectName(QLatin1String(MessageBoxName));
    // "more" stays unset here and reads as 0 when the next message arrives.
    box->setProperty("messages", QStringList{text});
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setEscapeButton(QMessageBox::Ok);
    // A box without an owner is no widget's child, so findChild() could not find it later.
    if (!owner)
        ownerlessBox() = box;
    box->open();
}
