/*
 * Implements the dialog interface with Qt message, input and file boxes. Each box is placed over
 * the active visible window or, failing that, over the window given to setParent.
 */
#pragma once

#include "base/dialogs.h"

#include <QPointer>
#include <QWidget>

// The real boxes, in front of the window given.
class QtDialogs final : public Dialogs
{
public:
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(Icon icon, const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text, Icon icon = Icon::Question) override;
    Action abortRetryIgnore(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &initial) override;
    std::optional<QString> saveFileName(const QString &title, const QString &folder,
                                        const QString &filter) override;
    std::optional<QString> openFileName(const QString &title, const QString &folder,
                                        const QString &filter) override;

private:
    QWidget *parent() const;

    // A guarded pointer, so a window deleted after setParent reads as null and boxes go without a
    // parent.
    QPointer<QWidget> m_parent;
};
