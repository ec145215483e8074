// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/twips.h"

#include <QWidget>

#include <cmath>

// Converts between twips and pixels, using the widget's horizontal dpi for both axes; at 96 dpi,
// 100 twips are 6.67 pixels and become 7.
int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / 1440.0));
}

int twips(const QWidget *w, double t)
{
    return twipsToPixels(t, w->logicalDpiX());
}

void placeByTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(twips(w, left), twips(w, top), twips(w, width), twips(w, height));
}

// The result is not rounded.
double pixelsToTwips(const QWidget *w, int pixels)
{
    return pixels * 1440.0 / w->logicalDpiX();
}
