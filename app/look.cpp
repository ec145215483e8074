/*
 * Builds fonts sized in points and shows message boxes that open without blocking the caller and
 * delete themselves when closed.
 */
#include "app/look.h"

#include "app/apptitle.h"

#include <QMessageBox>

QFont pointFont(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void showMessageBox(QWidget *owner, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
