#pragma once

#include "dialogs.h"

#include <QPointer>
#include <QWidget>

// The real boxes, owned by the given window.
class QtDialogs final : public Dialogs
{
public:
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(Icon icon, const QString &title, const QString &text) override;

private:
    QPointer<QWidget> m_parent;
};
