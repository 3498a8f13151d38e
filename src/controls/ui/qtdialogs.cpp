#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

const QString ApplicationTitle = QStringLiteral("Corvalo");

QString titleOrDefault(const QString &title)
{
    return title.isEmpty() ? ApplicationTitle : title;
}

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
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> chosen(const QString &fileName)
{
    return fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName);
}

} // namespace

QWidget *QtDialogs::parent() const
{
    // Boxes belong to the window the user is working in. Before the main window shows (during
    // start-up) a box has no parent, so it opens in the middle of the screen rather than
    // over the place where the hidden window would be. A window just hidden can still count as
    // active until the desktop says otherwise: a box of its own would stay out of sight.
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return m_parent && m_parent->isVisible() ? m_parent.data() : nullptr;
}

void QtDialogs::message(Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(boxIcon(icon), titleOrDefault(title), text, QMessageBox::Ok, parent());
    box.exec();
}

bool QtDialogs::question(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), titleOrDefault(title), text, QMessageBox::Yes | QMessageBox::No,
                    parent());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Action QtDialogs::abortRetryIgnore(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, titleOrDefault(title), text,
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent());
    switch (box.exec()) {
    case QMessageBox::Retry:
        return Action::Retry;
    case QMessageBox::Ignore:
        return Action::Ignore;
    default:
        return Action::Abort;
    }
}

std::optional<QString> QtDialogs::input(const QString &title, const QString &prompt,
                                        const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent(), titleOrDefault(title), prompt,
                                               QLineEdit::Normal, initial, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> QtDialogs::saveFileName(const QString &title, const QString &folder,
                                               const QString &filter)
{
    return chosen(QFileDialog::getSaveFileName(parent(), titleOrDefault(title), folder, filter));
}

std::optional<QString> QtDialogs::openFileName(const QString &title, const QString &folder,
                                               const QString &filter)
{
    return chosen(QFileDialog::getOpenFileName(parent(), titleOrDefault(title), folder, filter));
}
