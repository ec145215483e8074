// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/appicon.h"

#include <QPainter>
#include <QPixmap>

// Paints the picture on a 32-unit grid scaled to the requested size. The icon gets a separate
// drawing for each of its two sizes, so the small one is not shrunk from the large one.
QImage appIconImage(int size)
{
    // Drawn without antialiasing, so the picture keeps to a handful of colours.
    QImage pm(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners outside the disc need clearing first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double u = size / 32.0;
    // At size 16 a unit is half a pixel; the outline stays one pixel wide.
    p.setPen(QPen(QColor(0, 0, 0), qMax(1.0, u)));
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(QRectF(1 * u, 1 * u, 29 * u, 29 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(QRectF(8 * u, 19 * u, 8 * u, 6 * u));   // note head
    p.drawRect(QRectF(14 * u, 7 * u, 2 * u, 15 * u));     // stem
    p.drawRect(QRectF(14 * u, 7 * u, 8 * u, 3 * u));      // flag
    p.drawRect(QRectF(20 * u, 7 * u, 2 * u, 7 * u));
    p.end();
    return pm;
}

QIcon appIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(appIconImage(32)));
    icon.addPixmap(QPixmap::fromImage(appIconImage(16)));
    return icon;
}
