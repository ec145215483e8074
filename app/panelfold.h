// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outer size of a window (border, title bar and menu bar included), in
// whole pixels as the window system holds it.
class WindowFrame
{
public:
    virtual ~WindowFrame() = default;
    virtual double twipsPerPixel() const = 0;
    virtual int outerHeight() const = 0;
    // The window may take another height than asked, or refuse to move.
    virtual void setOuterHeight(int pixels) = 0;
    virtual void setOuterWidth(int pixels) = 0;
    // Shows the new size at once, without handling any other event.
    virtual void repaintNow() = 0;
};

// Folding goes on while the outer height is at least FoldBelow twips,
// unfolding while it is at most UnfoldAbove; both set PanelOuterWidth.
constexpr double FoldBelow = 1995;
constexpr double UnfoldAbove = 5160;
constexpr double PanelOuterWidth = 4860;

void setPanelWidth(WindowFrame &frame);

// Shrinks the window a pixel (the smallest step it can take) at a time and
// stops at the first height below FoldBelow, or where the window will not
// go any further.
void foldHeight(WindowFrame &frame);

// Grows it the same way to the first height above UnfoldAbove.
void unfoldHeight(WindowFrame &frame);
