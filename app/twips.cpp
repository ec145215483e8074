/*
 * Converts twips, 1440 to the inch, to and from pixels: at 96 dpi, 720 twips are 48 pixels.
 */
#include "app/twips.h"

#include <QWidget>

#include <cmath>

int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / 1440.0));
}

int twips(const QWidget *w, double t)
{
    return twipsToPixels(t, w->logicalDpiX());
}

double pixelsToTwips(const QWidget *w, int pixels)
{
    return pixels * 1440.0 / w->logicalDpiX();
}
