// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/opendialog.h"

#include <QFileDialog>

const QString OpenFilter = QStringLiteral(
    "All Supported Types |*.wav;*.mp1;*.mp2;*.mp3;*.voc;*.cda;*.wma;*.mid;*.m3u|Wave Files |*.wav|SND Files|*.snd|"
    "MPEG Audio |*.mp3|");

QStringList qtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

QString FileOpenDialog::showOpen(QWidget *parent, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), qtFilters(filter).join(QStringLiteral(";;")));
}
