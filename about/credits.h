// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The credit line of the About window: its caption, its top in twips within
// the strip, and the row it shows.
struct Credits
{
    int top = 600;
    int row = 0;
    QString caption;
};

// The four rows: "Developed By", then each developer with his or her title.
QStringList creditRows();

// One tick of the credits: the line rises 50 twips and shows its row; once
// it is above 50 the next row starts again from 600.
void creditsStep(Credits &credits);
