// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that acts on a click: the left button let go over the label it
// went down on. To assistive technology it is a button with a press action,
// which does what the click does.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What a click does, also for the press action.
    void click() { emit clicked(); }
    // Whether a sibling in front hides it where it is clicked.
    bool isCovered() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// Gives ClickableLabel its accessible face; once, before the first window.
void installAccessibleFactories();
