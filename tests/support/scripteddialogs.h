#pragma once

#include "shell/dialogs.h"

#include <QList>

// Notes every box the window shows instead of waiting for a person to answer it.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Box
    {
        Icon icon;
        QString title;
        QString text;
    };

    void message(Icon icon, const QString &title, const QString &text) override
    {
        boxes.append({icon, title, text});
    }

    QStringList titles() const
    {
        QStringList result;
        for (const Box &box : boxes)
            result.append(box.title);
        return result;
    }

    QList<Box> boxes;
};
