/*
 * Shows message boxes for the Dialogs interface through QMessageBox, mapping its icons onto Qt's
 * and parenting each box to the window given by setParent.
 */
#include "qtdialogs.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::None:
        return QMessageBox::NoIcon;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Exclamation:
        return QMessageBox::Warning;
    case Dialogs::Icon::Stop:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the four enumerators, such as an integer cast to Icon.
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogs::message(Icon icon, const QString &title, const QString &text)
{
    // An empty title is shown as the program name; a parent window already destroyed leaves
    // m_parent null, so the box opens without a parent.
    QMessageBox box(boxIcon(icon), title.isEmpty() ? QStringLiteral("Corvalo") : title, text,
                    QMessageBox::Ok, m_parent);
    box.exec();
}
