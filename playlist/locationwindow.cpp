// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/locationwindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for a station's URL to be read whole.
constexpr int FieldWidthChars = 60;

} // namespace

// Lays out the field, a refusal label that starts hidden, and the buttons. Ok sends the text in
// chosen(); the receiver answers by closing the window or calling showRefusal(), and the user's
// next edit hides that refusal again.
LocationWindow::LocationWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("locationWindow"));
    setWindowTitle(tr("Add Location"));
    // Like the Open dialog: the main window waits while it is open.
    setWindowModality(Qt::WindowModal);

    auto *prompt = new QLabel(tr("&Address of the station (http, https, icy):"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("locationField"));
    m_field->setAccessibleName(tr("Station address"));
    m_field->setPlaceholderText(QStringLiteral("http://radio.example:8000/live"));
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * FieldWidthChars);
    // Lets the prompt's "&A" shortcut, Alt+A, move the focus to the field.
    prompt->setBuddy(m_field);

    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("locationRefusal"));
    // Without this, a message that looks like markup would be drawn as rich text.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->hide();

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    // Ties the window to its size hint: it grows when the refusal appears and shrinks when it
    // goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { emit chosen(m_field->text()); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A refusal stands for the text it was about.
    connect(m_field, &QLineEdit::textEdited, m_refusal, &QWidget::hide);
}

void LocationWindow::clear()
{
    m_field->clear();
    m_refusal->clear();
    // Needed here, as QLineEdit::clear() does not raise textEdited(), the signal that hides the
    // refusal.
    m_refusal->hide();
    m_field->setFocus();
}

void LocationWindow::showRefusal(const QString &text)
{
    m_refusal->setText(text);
    m_refusal->setAccessibleName(text);
    m_refusal->show();
    m_field->setFocus();
    m_field->selectAll();
}

QString LocationWindow::refusal() const
{
    // isHidden() asks about the label itself; isVisible() would also be false while the whole
    // window is closed.
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}
