// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/opendialog.h"

#include <QCoreApplication>
#include <QFileDialog>

// Description and patterns alternate between the bars. The bar at the end leaves an empty ninth
// part, which qtFilters() never pairs.
const QString OpenFilter = QStringLiteral(
    "All Supported Types |*.wav;*.mp1;*.mp2;*.mp3;*.voc;*.cda;*.wma;*.mid;*.m3u|Wave Files |*.wav|SND Files|*.snd|"
    "MPEG Audio |*.mp3|");

namespace {

// A filter's name in the user's language; as the filter has it (its blanks
// too) where there is no translation.
QString filterName(const QString &name)
{
    static const char *const Names[] = {QT_TRANSLATE_NOOP("OpenDialog", "All Supported Types"),
                                        QT_TRANSLATE_NOOP("OpenDialog", "Wave Files"),
                                        QT_TRANSLATE_NOOP("OpenDialog", "SND Files"),
                                        QT_TRANSLATE_NOOP("OpenDialog", "MPEG Audio")};
    for (const char *known : Names) {
        // Trimmed for the comparison only, since some names in OpenFilter carry a blank before the
        // bar.
        if (name.trimmed() == QLatin1String(known)) {
            const QString translated = QCoreApplication::translate("OpenDialog", known);
            // translate() gives back its source text when there is no translation, so equality
            // means the name goes out untouched.
            return translated == QLatin1String(known) ? name : translated;
        }
    }
    return name;
}

} // namespace

QStringList qtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A description without patterns after it is dropped: of OpenFilter's nine parts, i stops at 6
    // and four filters result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << filterName(parts.at(i)) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

QString FileOpenDialog::showOpen(QWidget *parent, const QString &filter)
{
    // Qt wants two semicolons between filters. Cancelling gives a null string, which is empty.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), qtFilters(filter).join(QStringLiteral(";;")));
}
