// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file-open dialog's filter: description and patterns, bar-separated.
extern const QString OpenFilter;

// OpenFilter in Qt's form, one "description (patterns)" per filter, in order.
QStringList qtFilters(const QString &filter);

// Shows a file-open dialog and returns the chosen full path, or empty text
// when nothing was chosen.
class OpenDialog
{
public:
    virtual ~OpenDialog() = default;
    virtual QString showOpen(QWidget *parent, const QString &filter) = 0;
};

class FileOpenDialog : public OpenDialog
{
public:
    QString showOpen(QWidget *parent, const QString &filter) override;
};
