// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/credits.h"

#include <QCoreApplication>

QStringList creditRows()
{
    const QString title = QCoreApplication::translate("Credits", "...[ Software Eng ]");
    return {QCoreApplication::translate("Credits", "Developed By"), QStringLiteral("Asha Verma") + title,
            QStringLiteral("Daniel Okafor") + title, QStringLiteral("Lena Fischer") + title};
}

// From 600, eleven ticks show a row at 550 down to 50. The twelfth reaches 0, so top returns to
// 600 and row moves on, while the caption stays the old one until the next tick.
void creditsStep(Credits &credits)
{
    const QStringList rows = creditRows();
    credits.top -= 50;
    credits.caption = rows.value(credits.row);
    if (credits.top < 50) {
        ++credits.row;
        credits.top = 600;
    }
    if (credits.row > 3)
        credits.row = 0;
}
