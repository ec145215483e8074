// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QStringList>

class QTranslator;

// Where the player's .qm files may lie, in the order tried: beside a build
// (translations/ next to the executable), the installed tree relative to
// the executable, then the folder it was installed to.
QStringList translationFolders();

// Loads name_<language>.qm for locale from the first folder that holds a
// good one. False (and English stays) when none does: a missing or broken
// file is no error.
bool loadTranslation(QTranslator &translator, const QLocale &locale, const QString &name, const QStringList &folders);

// The player's translation and Qt's own (the file dialog's buttons, the
// command line's headings) for locale, installed on the running application.
void installTranslations(const QLocale &locale = QLocale::system());
