// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The small window of Add Location: one field for a station's URL, typed or
// pasted. Ok (or Enter) hands the text on in chosen() and leaves the window
// open; the one who takes it closes it, or shows why it was refused.
class LocationWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LocationWindow(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // Empties the field and the refusal, for the next opening.
    void clear();
    // Says under the field why its text was not added, and selects the text
    // for a fix.
    void showRefusal(const QString &text);
    QString refusal() const;

signals:
    void chosen(const QString &text);

private:
    QLineEdit *m_field;
    QLabel *m_refusal;
    QDialogButtonBox *m_buttons;
};
