// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/clickablelabel.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

// Turns a left press and release into clicked(), and presents the label to assistive technology as
// a button. The press handler records the button in m_pressed and the release handler decides
// whether it was a click. The accessible press action arrives at the same signal through click(),
// without any mouse state. The accessible state relies on isCovered(), which asks the parent which
// child lies at the label's centre.
bool ClickableLabel::isCovered() const
{
    const QWidget *parent = parentWidget();
    return parent && parent->childAt(geometry().center()) != this;
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on every release, click or not, so that a later release needs its own press.
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, when the flag is reset and the base class has finished with the event.
    if (click)
        emit clicked();
}

namespace {

class AccessibleClickableLabel : public QAccessibleWidget
{
public:
    explicit AccessibleClickableLabel(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; otherwise "&Open" on the label is read out as
        // "Open".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString name = label()->text();
            return name.remove(QLatin1Char('&')); // the access letter's mark
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Of two labels in one place, only the one in front is there to press.
        if (label()->isCovered())
            s.invisible = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            label()->click();
    }

private:
    // The cast holds because the constructor accepts nothing but a ClickableLabel.
    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }
};

QAccessibleInterface *clickableLabelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickableLabel") && object && object->isWidgetType())
        return new AccessibleClickableLabel(static_cast<ClickableLabel *>(object));
    // Null leaves the object to Qt's other accessibility factories.
    return nullptr;
}

} // namespace

void installAccessibleFactories()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(clickableLabelFactory);
    installed = true;
}
