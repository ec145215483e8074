// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Twips are 1/1440 inch: 15 to a pixel at 96 dpi.
int twipsToPixels(double twips, double dpi);

// Pixels for twips on the screen that w is (or will be) shown on.
int twips(const QWidget *w, double twips);

// Pixels back to twips on w's screen.
double pixelsToTwips(const QWidget *w, int pixels);

// Places w within its parent; every number in twips.
void placeByTwips(QWidget *w, double left, double top, double width, double height);
