// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panelfold.h"

#include <cmath>

namespace {

// Changes a window's outer size through WindowFrame: the height a pixel at a time, repainted after
// each step, until it passes a limit in twips, the width in one call.
template <typename Going>
void stepHeight(WindowFrame &frame, int direction, Going going)
{
    const double tpp = frame.twipsPerPixel();
    int pixels = frame.outerHeight();
    while (going(pixels * tpp)) {
        const int wanted = pixels + direction;
        frame.setOuterHeight(wanted);
        pixels = frame.outerHeight();
        if (pixels != wanted)
            return; // clamped or refused
        frame.repaintNow();
    }
}

} // namespace

void setPanelWidth(WindowFrame &frame)
{
    frame.setOuterWidth(int(std::lround(PanelOuterWidth / frame.twipsPerPixel())));
}

void foldHeight(WindowFrame &frame)
{
    // At 15 twips per pixel, 133 pixels make exactly 1995, so one more step is taken, to 132.
    stepHeight(frame, -1, [](double h) { return h >= FoldBelow; });
}

void unfoldHeight(WindowFrame &frame)
{
    stepHeight(frame, +1, [](double h) { return h <= UnfoldAbove; });
}
