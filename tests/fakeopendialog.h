// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlist/opendialog.h"

// Answers with the name the test sets, and remembers the filter it was shown.
class FakeOpenDialog : public OpenDialog
{
public:
    explicit FakeOpenDialog(QString *answer, QString *filterSeen) : m_answer(answer), m_filter(filterSeen) {}
    QString showOpen(QWidget *, const QString &filter) override
    {
        *m_filter = filter;
        return *m_answer;
    }

private:
    QString *m_answer;
    QString *m_filter;
};
