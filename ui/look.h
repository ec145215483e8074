// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// The navy of captions, lists and the About window: RGB(0, 0, 128).
inline QColor navy()
{
    return QColor(0, 0, 128);
}

// Navy text on the palette's base, or on white where that base is too dark
// for navy to be read (a dark desktop theme).
QPalette navyTextPalette(QPalette palette);

// WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// fore where it can be read on back (a contrast of 4.5:1); otherwise the
// same hue made lighter on a dark back, or darker on a light one, until it can.
QColor readableOn(const QColor &fore, const QColor &back);

QFont pointFont(const QString &family, double points, bool bold);

// Arial 8.25 point, the face of the main window's controls.
inline QFont arial(bool bold)
{
    return pointFont(QStringLiteral("Arial"), 8.25, bold);
}

// A label with its own background: text in fore on back, in font.
QLabel *colouredLabel(QWidget *parent, const QString &text, const QColor &fore, const QColor &back, const QFont &font);
// The same look for a label made elsewhere; returns it.
QLabel *colourLabel(QLabel *label, const QColor &fore, const QColor &back, const QFont &font);

// A message box titled with the program's title, OK only, no icon; it does
// not block, and deletes itself when closed.
void showMessageBox(QWidget *owner, const QString &text);
